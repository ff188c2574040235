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
    std::string user;
    std::string passwordFile;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    int qos = 1;
    int queueLimit = PUBLISH_DEFAULT_QUEUE_LIMIT;
};

// Puts the command line's broker options (CommandLine::broker) into `settings`.
bool ApplyBrokerOptions(const std::map<std::string, std::string>& given, PublishSettings& settings,
                        std::string& error);
// The first line of a password file, without its line end.
std::optional<std::string> ReadPasswordFile(const std::string& path);
bool MakePublishOptions(const PublishSettings& settings, const std::string& hostName,
                        const std::optional<std::string>& environmentPassword, PublishOptions& options,
                        std::string& error);

}  // namespace visor
