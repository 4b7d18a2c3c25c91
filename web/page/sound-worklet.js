// The game's sound in the browser's audio thread: blocks of mono samples arrive from the page at
// the game mixer's rate and are played in order, resampled where the device runs at another rate;
// silence when none are queued. Now and then it tells the page what it played (for its tests).
class SquadrunSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.step = options.processorOptions.rate / sampleRate;  // mixer samples per output sample
    this.queue = [];
    this.at = 0;  // where in the first queued block, in mixer samples (fractional when resampling)
    this.played = 0;
    this.starved = 0;
    this.peak = 0;
    this.squares = 0;
    this.since = 0;
    this.port.onmessage = (e) => { if (e.data.length) this.queue.push(e.data); };
  }

  // The mixer sample `offset` past the first block's start, or null when it has not arrived.
  sample(offset) {
    for (const block of this.queue) {
      if (offset < block.length) return block[offset];
      offset -= block.length;
    }
    return null;
  }

  // Fills out from the queue; the number of samples written (the rest is left to silence).
  fill(out) {
    let i = 0;
    if (this.step === 1) {
      // The same rate: whole runs copied.
      while (i < out.length && this.queue.length) {
        const block = this.queue[0];
        const n = Math.min(out.length - i, block.length - this.at);
        out.set(block.subarray(this.at, this.at + n), i);
        i += n;
        this.at += n;
        if (this.at >= block.length) {
          this.queue.shift();
          this.at = 0;
        }
      }
      return i;
    }
    for (; i < out.length; ++i) {
      const whole = Math.floor(this.at);
      const a = this.sample(whole);
      if (a === null) break;
      const b = this.sample(whole + 1);
      out[i] = b === null ? a : a + (b - a) * (this.at - whole);
      this.at += this.step;
      while (this.queue.length && this.at >= this.queue[0].length) {
        this.at -= this.queue[0].length;
        this.queue.shift();
      }
    }
    return i;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const n = this.fill(out);
    if (n < out.length) {
      out.fill(0, n);
      if (this.played) this.starved += out.length - n;
    }
    for (let i = 0; i < n; ++i) {
      const v = out[i];
      if (v > this.peak) this.peak = v; else if (-v > this.peak) this.peak = -v;
      this.squares += v * v;
    }
    this.played += n;
    this.since += out.length;
    if (this.since >= sampleRate / 10) {
      this.since = 0;
      this.port.postMessage({ played: this.played, starved: this.starved, peak: this.peak, squares: this.squares });
    }
    return true;
  }
}

registerProcessor('squadrun-sound', SquadrunSound);
