// What the user chooses for publishing, as given on the command line (app/command_line.h), and
// the options a connection is made with: the address read, the station named (the machine's name
// when not given) and the password read from its file or from VISOR_BROKER_PASSWORD, never from
// the command line.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "publish/publisher.h"

namespace visor {

struct PublishSettings {
    std::string broker;  // mqtt://HOST:PORT or mqtts://...; empty = nothing is published
    std::string station;
    std::string topicPrefix = DEFAULT_TOPIC_PREFIX;  // the first level of the topics
    std::string user;
    std::string passwordFile;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    int qos = 1;
    int queueLimit = PUBLISH_DEFAULT_QUEUE_LIMIT;
    int queueSeconds = 0;  // > 0: the queue keeps the readings of this span (up to queueLimit messages)
    std::vector<WritableName> writable;  // none: nothing is written from the broker
    ExceptionReporting byException;      // off: every read publishes every name
    std::string discoveryPrefix;         // Home Assistant's discovery; empty: none
};

// The longest span of readings the queue keeps: a day.
constexpr int PUBLISH_LONGEST_QUEUE_SECONDS = 86400;

// The station of a gateway that names none: the machine's name and its line's device
// ("planta2-ttyUSB0", "planta2-COM1"), so that two gateways of one machine never share one.
std::string DefaultStation(const std::string& hostName, const std::string& device);

// Puts the command line's broker options (CommandLine::broker) into `settings`.
bool ApplyBrokerOptions(const std::map<std::string, std::string>& given, PublishSettings& settings,
                        std::string& error);
// The first line of a password file, without its line end.
std::optional<std::string> ReadPasswordFile(const std::string& path);
// The options to connect with; `defaultStation` when the settings name no station. False with the
// cause in Spanish when they cannot be used: a wrong address, a file that cannot be read, a
// station that cannot make a topic.
bool MakePublishOptions(const PublishSettings& settings, const std::string& defaultStation,
                        const std::optional<std::string>& environmentPassword, PublishOptions& options,
                        std::string& error);

}  // namespace visor
