// Command-line entry points (filled by the run harness).
