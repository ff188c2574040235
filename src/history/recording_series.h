// The files one panel's recording writes follow one another in its folder: a new file at the
// place's midnight and once a file passes the size limit, each named by the moment it was opened
// ("visor-20261224-141500Z-COM2-panel1.csv", "..._2.csv" where that name was taken), so their
// names sort in the order they were written. The history window follows a recording into the
// next file of its series by these names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace visor {

// The series of a recording's file name: what follows the time in it, without the number a taken
// name adds ("Z-COM2-panel1"); nothing when the name is no recording's.
std::optional<std::string> RecordingSeries(const std::string& name);

// The files of `folder` of that series whose names sort after `after` (a name), in name order.
// Only regular files; none when the folder cannot be read.
std::vector<std::string> LaterFilesOfSeries(const std::string& folder, const std::string& series,
                                            const std::string& after);

}  // namespace visor
