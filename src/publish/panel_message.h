// One panel read as the broker gets it (reading/panel_reading.h): when, from which controller and
// address, the 16 bytes, each row's value as the panel shows it, the names, and whether the reply
// named the request's controller and block. PanelJson writes it as JSON:
//   {"time":"2026-12-22T12:00:00.250Z","controller":1,"base":96,
//    "bytes":[12,0,...],"values":[12,...,null,...],"names":["MOTOR","",...],"quality":"good"}
// The values are the reading's (null on an odd row of the word region and on a marked row); the
// quality is "good", or "doubtful" for a reply that named another controller or block.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "link/panel_data.h"
#include "monitor/panel_layout.h"
#include "reading/panel_reading.h"
#include "shared/equ_names.h"

namespace visor {

// "2026-12-22T12:00:00.250Z"
std::string IsoTimeMs(long long msSince1970);
// With `sequence`, the reading's number as "seq", last.
std::string PanelJson(const PanelReading& reading, std::optional<long long> sequence = std::nullopt);
// The quality of a reading's values: "good", "doubtful" (the reply named another controller or
// block), or why there are none: "no_answer", "damaged_reply", "port_closed".
const char* ReadingQuality(const PanelReading& reading);
// The value of a reading's named address k (0..15) as its name publishes it: the row's value as
// the panel shows it, the byte itself on a marked row; none for a failed read.
std::optional<int> NameValue(const PanelReading& reading, int k);
// The message of a reading's named address k (0..15), on its name's topic:
//   {"value":8480,"time":"2026-12-24T15:30:00.125Z","quality":"good","seq":17}
// its NameValue (null for a failed read), the time of the read, its quality and the reading's
// number.
std::string NameJson(const PanelReading& reading, int k, long long sequence);
// The same from its pieces, for the names of one reading: the time (IsoTimeMs) and the quality
// written once for all of them.
std::string NameJson(std::optional<int> value, std::string_view isoTime, std::string_view quality,
                     long long sequence);
// The retained state of one controller, on its health topic:
//   {"state":"answering","since":"2026-12-24T15:30:00.125Z","reason":null}
//   {"state":"silent","since":"2026-12-24T15:31:02.500Z","reason":"no_answer"}
// "since" is the time of the first read in that state; the reason is the first failed read's
// (ReadingQuality). A doubtful reply is an answer.
std::string HealthJson(bool answering, long long sinceMs, const std::string& reason);
// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& utf8Text);

}  // namespace visor
