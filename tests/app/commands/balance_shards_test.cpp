// Balance shards: the split of the runs, the part files, the merge's refusals, and sharded runs
// of the real executable merged into the very table a local balance prints.
#include "app/commands/balance_shards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "../../platform/base/hostile_files.h"
#include "../../platform/persist/save_temp_dir.h"
#include "app/commands/balance_command.h"
#include "app/host/host.h"

namespace app {
namespace {

TEST(BalanceShards, ShardsAreKOfN) {
    struct Case {
        const char* text;
        bool ok;
        int index, count;
    };
    // The largest accepted count is 100000, tried just at and just past the limit. An index must
    // lie between 1 and the count, so 0/4 and 5/4 fail on either side, and the 23-digit count
    // would overflow even 64 bits.
    const Case cases[] = {{"1/1", true, 1, 1},
                          {"3/4", true, 3, 4},
                          {"100000/100000", true, 100000, 100000},
                          {"0/4", false, 0, 0},
                          {"5/4", false, 0, 0},
                          {"1/0", false, 0, 0},
                          {"1/100001", false, 0, 0},
                          {"-1/4", false, 0, 0},
                          {"1/4x", false, 0, 0},
                          {"1", false, 0, 0},
                          {"/4", false, 0, 0},
                          {"1/", false, 0, 0},
                          {"1/99999999999999999999999", false, 0, 0},
                          {"", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BalanceShard shard;
        std::string error;
        ASSERT_EQ(ParseShard(c.text, shard, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(shard.index, c.index);
            EXPECT_EQ(shard.count, c.count);
        } else {
            // A refusal must show the expected form, whatever was wrong with the text, and stay
            // short even when the text is long.
            EXPECT_NE(error.find("K/N"), std::string::npos) << error;
            EXPECT_LT(error.size(), 120u) << error;
        }
    }
}

TEST(BalanceShards, EveryRunFallsInExactlyOneShardWhateverTheCount) {
    struct Case {
        int first, last, runs;
    };
    // The plans hold 1, 8, 28 and 13 runs, so most shard counts do not divide them evenly.
    for (const Case& c : {Case{1, 1, 1}, Case{1, 2, 4}, Case{2, 5, 7}, Case{3, 3, 13}}) {
        // Shard 1/1 is the whole plan and serves as the reference for the splits below.
        const std::vector<BalanceRun> all = PlannedRuns(c.first, c.last, c.runs, BalanceShard{1, 1});
        ASSERT_EQ(all.size(), size_t((c.last - c.first + 1) * c.runs));
        std::set<std::pair<int, uint64_t>> planned;
        for (const BalanceRun& r : all) planned.emplace(r.level, r.seed);
        EXPECT_EQ(planned.size(), all.size()) << "the plan names each run once";
        // The pairs sort by level first, so the ends of the set carry the lowest and the highest
        // level planned.
        EXPECT_EQ(planned.begin()->first, c.first);
        EXPECT_EQ(planned.rbegin()->first, c.last);
        // Goes three past the number of runs, so some shards must be empty. The plan of one run is
        // also split over 4 shards: one gets the run and three get none, which still counts as
        // even.
        for (int n = 1; n <= int(all.size()) + 3; ++n) {
            SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last) + " x" +
                         std::to_string(c.runs) + " over " + std::to_string(n));
            // A multiset keeps duplicates. The set built from it below shows that no run is left
            // out, and the multiset's own size shows that none is dealt twice.
            std::multiset<std::pair<int, uint64_t>> seen;
            // The starting values are the opposite extremes, so the first shard replaces both.
            size_t smallest = all.size(), largest = 0;
            for (int k = 1; k <= n; ++k) {
                const std::vector<BalanceRun> share =
                    PlannedRuns(c.first, c.last, c.runs, BalanceShard{k, n});
                for (const BalanceRun& r : share) seen.emplace(r.level, r.seed);
                smallest = std::min(smallest, share.size());
                largest = std::max(largest, share.size());
            }
            const std::set<std::pair<int, uint64_t>> covered(seen.begin(), seen.end());
            EXPECT_EQ(covered, planned);
            EXPECT_EQ(seen.size(), planned.size()) << "no run in two shards";
            EXPECT_LE(largest - smallest, 1u) << "shares are even";
        }
    }
    // The split is part of the part files' meaning: it must not change from machine to machine.
    std::vector<std::pair<int, uint64_t>> second;
    // The runs are dealt in turn, in order of level and then seed. Of the eight runs, shard 2 of 3
    // takes the 2nd, 5th and 8th: level 1 seed 2, level 2 seed 1 and level 2 seed 4. Another way
    // of dealing could pass the checks above, but parts made before and after the change would no
    // longer fit together.
    for (const BalanceRun& r : PlannedRuns(1, 2, 4, BalanceShard{2, 3})) second.emplace_back(r.level, r.seed);
    EXPECT_EQ(second, (std::vector<std::pair<int, uint64_t>>{{1, 2}, {2, 1}, {2, 4}}));
}

TEST(BalanceShards, PartsSurviveTheirFileExactly) {
    BalancePart part;
    part.identity = {2, 3, 5, 40.25, "fnv1a64:0123456789abcdef", "fnv1a64:fedcba9876543210"};
    part.shard = {2, 3};
    // Ten runs are planned, and shard 2 of 3 gets the 2nd, 5th and 8th, so there are three: one
    // given a result, one an error and one left as planned.
    part.runs = PlannedRuns(2, 3, 5, part.shard);
    part.runs[0].ok = true;
    part.runs[0].won = true;
    part.runs[0].seconds = 0.1 + 0.2;  // not a short decimal: the table's medians must not drift
    part.runs[0].peakSquad = 31;
    part.runs[0].kills = 77;
    // The quotes and the line break have to be escaped in the JSON and come back unchanged.
    part.runs[1].error = "exit status 3: \"broken\"\n";
    BalancePart back;
    std::string error;
    ASSERT_TRUE(ParsePart(FormatPart(part), "p.json", back, error)) << error;
    // Comparing the two texts covers each field that is written. A field that FormatPart dropped
    // would be missing from both, so the values that are easiest to lose are also checked directly
    // below.
    EXPECT_EQ(FormatPart(back), FormatPart(part));
    EXPECT_EQ(back.runs[0].seconds, 0.1 + 0.2);
    EXPECT_EQ(back.runs[1].error, part.runs[1].error);
    EXPECT_EQ(back.identity.maxSeconds, 40.25);
}

// The four parts of a 2-level, 4-run balance with made-up results.
std::vector<BalancePart> FourParts() {
    std::vector<BalancePart> parts;
    for (int k = 1; k <= 4; ++k) {
        BalancePart p;
        p.identity = {1, 2, 4, 60, "fnv1a64:c0", "fnv1a64:e0"};
        p.shard = {k, 4};
        // Shard k of 4 gets seed k of both levels, two runs per part. The expected messages in the
        // merge tests follow from this, such as seed 3 of levels 1 and 2 for a missing third part.
        p.runs = PlannedRuns(1, 2, 4, p.shard);
        for (BalanceRun& r : p.runs) {
            r.ok = true;
            // Odd seeds win and even seeds lose, so parts 1 and 3 hold only wins and parts 2 and 4
            // only losses.
            r.won = r.seed % 2;
            // Gives each run its own time, from 11 for level 1 seed 1 to 24 for level 2 seed 4,
            // which stays within the limit of 60 that a part is checked against.
            r.seconds = 10.0 * r.level + double(r.seed);
            r.lostBy = r.won ? "" : "squad fell";
        }
        parts.push_back(std::move(p));
    }
    return parts;
}

TEST(BalanceShards, MergeRefusesPartsThatDoNotBelongTogether) {
    using Parts = std::vector<BalancePart>;
    struct Case {
        const char* name;
        std::function<void(Parts&)> change;
        int status;
        const char* message;
    };
    // Status 2 is for parts that contradict each other or their own plan, and status 1 for parts
    // that agree but do not yet cover the plan, where the message lists the runs still to be made.
    // Differences in identity are reported against the first part. A part is also held to its own
    // shard: level 1 seed 2 is a planned run, but not one of shard 1/4.
    const Case cases[] = {
        {"other levels", [](Parts& p) { p[2].identity.lastLevel = 3; }, 2,
         "part-3.json: levels 1-3, but part-1.json has 1-2"},
        {"other runs per level", [](Parts& p) { p[1].identity.runsPerLevel = 5; }, 2, "runs per level 5"},
        {"other time limit", [](Parts& p) { p[1].identity.maxSeconds = 61; }, 2, "max seconds 61"},
        {"other content", [](Parts& p) { p[3].identity.contentHash = "fnv1a64:c1"; }, 2,
         "part-4.json: content hash fnv1a64:c1, but part-1.json has fnv1a64:c0"},
        {"other executable", [](Parts& p) { p[1].identity.executableVersion = "fnv1a64:e1"; }, 2,
         "executable version fnv1a64:e1"},
        {"other shard count", [](Parts& p) { p[1].shard.count = 5; }, 2, "shard count 5"},
        {"a shard twice", [](Parts& p) { p[3] = p[1]; }, 2,
         "shard 2/4 is given twice: in part-2.json and part-4.json"},
        {"a run twice", [](Parts& p) { p[0].runs.push_back(p[0].runs[0]); }, 2,
         "level 1 seed 1 is given twice"},
        {"a run of another shard", [](Parts& p) { p[0].runs.push_back(p[1].runs[0]); }, 2,
         "part-1.json: level 1 seed 2 belongs to shard 2/4, not 1/4"},
        {"a run of no shard", [](Parts& p) { p[0].runs[0].seed = 9; }, 2,
         "level 1 seed 9 is not a run of this balance"},
        {"a shard missing", [](Parts& p) { p.erase(p.begin() + 2); }, 1,
         "shard 3/4 (no part): missing 2 runs: level 1 seed 3, level 2 seed 3"},
        {"a part short of a run", [](Parts& p) { p[1].runs.pop_back(); }, 1,
         "shard 2/4 (part-2.json lacks 1 run): missing 1 run: level 2 seed 2"},
        {"nothing to merge", [](Parts& p) { p.clear(); }, 2, "no parts to merge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::testing::TempDir dir;
        Parts parts = FourParts();
        c.change(parts);
        MergeOptions o;
        for (size_t i = 0; i < parts.size(); ++i) {
            // Files named by the shard they stood for before the change.
            const auto path = dir / ("part-" + std::to_string(i + 1) + ".json");
            std::ofstream(path) << FormatPart(parts[i]);
            o.parts.push_back(path);
        }
        o.json = dir / "merged.json";
        std::ostringstream out, err;
        // With no parts there is no file to name, so this case asks MergeParts directly and skips
        // the command.
        if (parts.empty()) {
            EXPECT_EQ(MergeParts(parts, {}).errors.at(0), c.message);
            continue;
        }
        EXPECT_EQ(RunBalanceMerge(o, out, err), c.status);
        std::string said = err.str();
        // Takes the temporary folder out of the output, with the slash after it, so the expected
        // messages can use bare file names. Each pass removes one occurrence, until none is left.
        for (size_t at; (at = said.find(dir.Path().string() + "/")) != std::string::npos;)
            said.erase(at, dir.Path().string().size() + 1);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(out.str(), "") << "no table from parts that do not make one balance";
        // A refused or incomplete merge must leave no JSON that could be taken for a finished
        // balance.
        EXPECT_FALSE(std::filesystem::exists(*o.json));
    }
}

TEST(BalanceShards, MergeRefusesFilesThatAreNotParts) {
    eng::testing::TempDir dir;
    // The first of the four parts, with seed 1 of levels 1 and 2. The edits below each spoil one
    // value in it.
    const std::string good = FormatPart(FourParts()[0]);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Replaces only the first occurrence, so an edit to a seed or a result hits level 1 seed 1.
    // The text to replace must be there exactly as FormatPart spaces it: if find fails, replace
    // throws.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The numbers sit just past what the fields can hold: 2^31 is one more than the largest int,
    // and 2^64-1 would turn into -1 if read as signed. 999999 runs per level is below the limit,
    // but two levels make 1999998. The upper bound for seconds is the part's own limit of 60, not
    // a fixed number.
    const Case cases[] = {
        {"not JSON", "{\"kind\": ", "not JSON"},
        {"a table's JSON", "{\"levels\": []}", "not a balance part"},
        {"a text shard", edit("\"index\": 1", "\"index\": \"1\""), "no whole number 'index'"},
        {"a shard past its count", edit("\"index\": 1", "\"index\": 9"), "'index' is 9, not in 1-4"},
        {"a huge balance", edit("\"runsPerLevel\": 4", "\"runsPerLevel\": 999999"), "more than 1000000 runs"},
        {"a run without a result", edit("\"won\": true", "\"won\": 1"), "no 'ok', 'won' or 'seconds'"},
        {"a run with a negative seed", edit("\"seed\": 1", "\"seed\": -1"), "'seed' is -1"},
        {"a seed of 2^64-1", edit("\"seed\": 1", "\"seed\": 18446744073709551615"),
         "'seed' is 18446744073709551615, not in 1-1000000"},
        {"kills of 2^31", edit("\"kills\": 0", "\"kills\": 2147483648"),
         "'kills' is 2147483648, not in 0-2147483647"},
        {"seconds of 1e308", edit("\"seconds\": 11.0", "\"seconds\": 1e308"),
         "level 1 seed 1: 'seconds' is 1e+308, not in 0-60"},
        {"a time limit of 1e308", edit("\"maxSeconds\": 60.0", "\"maxSeconds\": 1e308"),
         "'maxSeconds' is 1e+308, not above 0 and at most 86400"},
        {"nested too deep", "[" + edit("\"runs\": [", "\"runs\": [" + std::string(2000, '[')),
         "nest deeper than 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "part.json";
        std::ofstream(path) << c.text;
        MergeOptions o;
        o.parts = {path};
        std::ostringstream out, err;
        EXPECT_EQ(RunBalanceMerge(o, out, err), 2);
        // A merge can take many files, so a refusal has to say which one it is about.
        EXPECT_NE(err.str().find(path.string() + ": "), std::string::npos)
            << "the file is named: " << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    MergeOptions missing;
    missing.parts = {dir / "nothing.json"};
    std::ostringstream out, err;
    EXPECT_EQ(RunBalanceMerge(missing, out, err), 2);
    EXPECT_NE(err.str().find("nothing.json: no such file"), std::string::npos) << err.str();
}

TEST(BalanceShards, MergeReadsOnlyRegularPartsWithinTheLimit) {
    eng::testing::TempDir dir;
    const std::filesystem::path path = dir / "part.json";
    // Each row would hurt a reader that simply opened the path: a FIFO can block until someone
    // writes, /dev/zero never ends, and 3 GB would all go into memory. The sparse file has that
    // size without using the disk space, and the ull suffix keeps the shift from overflowing an
    // int.
    const struct {
        const char* name;
        std::function<void()> make;
        const char* message;
    } rows[] = {
        {"a FIFO", [&] { eng::testing::MakeFifo(path); }, "part.json: a FIFO, not a regular file"},
        {"a link to a device", [&] { eng::testing::MakeLink(path, "/dev/zero"); },
         "part.json: a device, not a regular file"},
        {"a folder", [&] { std::filesystem::create_directory(path); },
         "part.json: a folder, not a regular file"},
        {"3 GB", [&] { eng::testing::MakeSparse(path, 3ull << 30); },
         "part.json: 3 GB, over the limit of 256 MB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::error_code ec;
        // Clears what the row before left at the same path, since a FIFO or a link cannot be made
        // over an existing file. For a link this removes the link itself and not what it points
        // to.
        std::filesystem::remove_all(path, ec);
        row.make();
        MergeOptions o;
        o.parts = {path};
        std::ostringstream out, err;
        EXPECT_EQ(RunBalanceMerge(o, out, err), 2);
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
    }
}

TEST(BalanceShards, MergeNeverWritesTheTableOverOneOfItsParts) {
    eng::testing::TempDir dir;
    MergeOptions o;
    std::vector<std::string> before;
    for (const BalancePart& p : FourParts()) {
        const auto file = dir / ("P" + std::to_string(p.shard.index));
        // Keeps the exact text of each part, so the loop below can tell whether a refused merge
        // changed even one byte.
        before.push_back(FormatPart(p));
        std::ofstream(file) << before.back();
        o.parts.push_back(file);
    }
    // The folder must exist for the path through sub and .. to lead back to P2.
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_hard_link(dir / "P3", dir / "hard-link");
    // Three ways to name a part: its own path, a detour through a folder, and a second name for
    // the same file. Comparing path text would catch only the first, and tidying the path only the
    // second as well; the hard link shows that the files themselves must be compared.
    for (const std::filesystem::path& output : {dir / "P1", dir / "sub" / ".." / "P2", dir / "hard-link"}) {
        SCOPED_TRACE(output);
        o.json = output;
        std::ostringstream out, err;
        EXPECT_EQ(RunBalanceMerge(o, out, err), 2);
        EXPECT_NE(err.str().find("is the part"), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        for (size_t i = 0; i < 4; ++i) {
            std::ifstream in(o.parts[i]);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), before[i]) << "part " << i + 1 << " untouched";
        }
    }
    // The same parts merge once the output is a new file, so the refusals above came from the
    // output path alone.
    o.json = dir / "merged.json";
    std::ostringstream out, err;
    EXPECT_EQ(RunBalanceMerge(o, out, err), 0) << err.str();
}

TEST(BalanceShards, AForgedPartsWordsCannotForgeTheTable) {
    std::vector<BalancePart> parts = FourParts();
    // This is level 1 seed 2, a lost run, so its words reach the causes column. They try to close
    // the cell, add a whole row for a level 7, clear the screen and set the terminal's title.
    parts[1].runs[0].lostBy = "x | 9 |\n| 7 | 1 | 100.0% | 1.0 | 1 | 1 | - |\n\x1B[2J\x1B]0;title\x07";
    parts[0].runs[0].error = "\x1B[31mred";
    // Marking the run as failed sends its error text to err, which is checked for escapes at the
    // end.
    parts[0].runs[0].ok = false;
    eng::testing::TempDir dir;
    MergeOptions o;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto file = dir / ("part-" + std::to_string(i + 1) + ".json");
        std::ofstream(file) << FormatPart(parts[i]);
        o.parts.push_back(file);
    }
    std::ostringstream out, err;
    ASSERT_EQ(RunBalanceMerge(o, out, err), 0) << err.str();
    const std::string table = out.str();
    // Counting the line breaks catches an added row whatever it says: the one in the forged words
    // would make five.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4) << "a header, a rule and two levels:\n"
                                                               << table;
    EXPECT_EQ(table.find('\x1B'), std::string::npos) << table;
    EXPECT_EQ(table.find('\x07'), std::string::npos) << table;
    EXPECT_NE(table.find("x \\| 9 \\|"), std::string::npos)
        << "a bar in the words is not a column: " << table;
    EXPECT_EQ(err.str().find('\x1B'), std::string::npos) << err.str();
}

TEST(BalanceShards, FolderHashTellsContentApart) {
    eng::testing::TempDir a, b;
    // Both folders get the same files in the same layout, so any difference between the hashes
    // could only come from where the folders are.
    for (const auto* dir : {&a, &b}) {
        std::filesystem::create_directories(*dir / "scenes");
        std::ofstream(*dir / "project.json") << "{}";
        std::ofstream(*dir / "scenes" / "level-1.json") << "{\"objects\": []}";
    }
    std::string ha, hb, error;
    ASSERT_TRUE(HashFolder(a.Path(), ha, error)) << error;
    ASSERT_TRUE(HashFolder(b.Path(), hb, error)) << error;
    EXPECT_EQ(ha, hb) << "the same files in another place";
    // A space inside a file, a new name for the same content, and an extra file with nothing in
    // it. The hash must therefore cover file names as well as bytes, and an empty file must count
    // too.
    const std::function<void()> changes[] = {
        [&] { std::ofstream(b / "scenes" / "level-1.json") << "{\"objects\": [ ]}"; },
        [&] { std::filesystem::rename(b / "scenes" / "level-1.json", b / "scenes" / "level-2.json"); },
        [&] { std::ofstream(b / "extra.json") << ""; },
    };
    for (const auto& change : changes) {
        change();
        std::string changed;
        ASSERT_TRUE(HashFolder(b.Path(), changed, error)) << error;
        EXPECT_NE(changed, hb);
        // The changes pile up in the same folder, so each hash is compared with the one just
        // before it and not with the first.
        hb = changed;
    }
    EXPECT_FALSE(HashFolder(a / "missing", ha, error));
}

TEST(BalanceShards, ShardedRunsMergeIntoTheTableOfALocalBalance) {
    eng::testing::TempDir dir;
    BalanceOptions o;
    o.firstLevel = 1;
    o.lastLevel = 2;
    o.runs = 3;
    o.jobs = 3;
    o.maxSeconds = 10;  // short runs: the table still has kills, squads and losses to agree on
    o.content = DefaultContentDir();
    o.executable = SQUADRUN_EXE;
    o.json = dir / "local.json";
    std::ostringstream local, localErr;
    ASSERT_EQ(RunBalance(o, local, localErr), 0) << localErr.str();

    MergeOptions merge;
    for (int k = 1; k <= 2; ++k) {
        // Copying the local options keeps the levels, runs, time limit, content and executable the
        // same, as the merge demands. Only the shard and its output file differ.
        BalanceOptions shard = o;
        shard.shard = BalanceShard{k, 2};
        shard.json = dir / ("part-" + std::to_string(k) + ".json");
        std::ostringstream out, err;
        ASSERT_EQ(RunBalance(shard, out, err), 0) << err.str();
        // Two levels with three runs make six, so each of the two shards plays three. A shard
        // prints this line in place of a table, since it holds only part of each level.
        EXPECT_NE(out.str().find("shard " + std::to_string(k) + "/2: 3 runs"), std::string::npos)
            << out.str();
        merge.parts.push_back(*shard.json);
    }
    merge.json = dir / "merged.json";
    std::ostringstream merged, mergedErr;
    ASSERT_EQ(RunBalanceMerge(merge, merged, mergedErr), 0) << mergedErr.str();
    // The texts can match only if a level and seed play out the same in whichever shard they run,
    // and if the merge puts the runs back in the order a local balance uses.
    EXPECT_EQ(merged.str(), local.str());
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The JSON must agree to the byte as well, so it can hold nothing that tells a merged balance
    // from a local one, such as the names of the parts.
    EXPECT_EQ(read(*merge.json), read(*o.json));
    // Guards against two tables that agree only because both are empty.
    EXPECT_NE(local.str().find("| 2 | 3 | "), std::string::npos) << local.str();
}

}  // namespace
}  // namespace app
