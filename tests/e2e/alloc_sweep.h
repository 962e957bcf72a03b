// What the allocation sweeps of both hosts hold each run to: the files the session starts
// from, what a run must leave of them, and the failing places the sweep must reach.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dezaridu::e2e {

inline const std::string kSweepOldConfig =
    "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nJohn\r\nSmith\r\n5\r\n100\r\nNOBANKRUPT\r\n";
inline const std::string kSweepOldComments =
    "Win one\r\nWin two\r\nWin three\r\nWin four\r\nWin five\r\n"
    "Loss one\r\nLoss two\r\nLoss three\r\nLoss four\r\nLoss five\r\n";

struct SweptFiles {
  std::string config;
  std::string comments;
};

// After a normal end both files hold what the session saved; after a failure each holds its
// old or its new bytes, and not both the new ones: a run that saved everything had no
// failure to report.
inline void ExpectSweptFiles(bool endedNormally, const SweptFiles& left, const SweptFiles& saved) {
  if (endedNormally) {
    EXPECT_EQ(left.config, saved.config);
    EXPECT_EQ(left.comments, saved.comments);
  } else if (left.config == saved.config && left.comments == saved.comments) {
    ADD_FAILURE() << "both files saved, yet the run reported a failure";
  } else {
    EXPECT_TRUE(left.config == kSweepOldConfig || left.config == saved.config) << left.config;
    EXPECT_TRUE(left.comments == kSweepOldComments || left.comments == saved.comments)
        << left.comments;
  }
}

// Among the reports of the sweep that fails one allocation at a time: memory running out
// while the lines to save are collected, and in the run itself outside every step with a
// place of its own.
inline void ExpectSweptPlaces(const std::set<std::string>& places) {
  EXPECT_TRUE(places.count("0030:0033")) << "no failure collecting the lines to write";
  EXPECT_TRUE(places.count("0031:0033")) << "no failure collecting the comments to write";
  EXPECT_TRUE(places.count("0010:0010")) << "no failure in the run";
}

}  // namespace dezaridu::e2e
