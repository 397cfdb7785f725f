#pragma once
// A repository with a long commit history, made in moments through `git fast-import`, for the tests
// and the benchmark of the commit history. Its commits, newest first in the history, are numbered
// from `count` down to 1; their messages vary as members' do (see commitMessage).
#include <QString>

// The message of commit `number`: every tenth is signed ("{Ann Lee:<digest>:<seconds>} ..."), every
// seventh has a "|" in its first line, and most have a blank line and a body line of their own.
[[nodiscard]] QString longHistoryMessage(int number);
// The author of commit `number`: "Ann Lee", or "Zoë Ünal" for odd numbers.
[[nodiscard]] QString longHistoryAuthor(int number);
// The signature in the message of a signed commit, braces included; empty for others.
[[nodiscard]] QString longHistorySignature(int number);

// Makes `folder` a repository of `count` commits on "main", each changing one of a hundred files;
// the files are not checked out. Returns an error text, empty on success.
[[nodiscard]] QString makeLongHistory(const QString& folder, int count);
