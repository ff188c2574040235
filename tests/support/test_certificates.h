// TLS for a test's broker: an authority of the test's own and the certificates it signs, made by
// openssl in the test's folder, each valid for two days.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "test_child.h"

namespace visor::test {

// Runs a program to its end; its exit status (what it wrote is shown when the test fails).
inline int RunProgram(std::vector<std::string> args) {
    const std::string program = args.front();
    args.erase(args.begin());
    TestChild child(program, std::move(args));
    return child.Wait(std::chrono::seconds(120));
}

// A new authority "CN=`commonName`": `folder`/`name`.pem and its key `folder`/`name`.key.
inline bool MakeAuthority(const std::string& folder, const std::string& name, const std::string& commonName) {
    const std::string base = folder + "/" + name;
    return RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=" + commonName, "-keyout", base + ".key", "-out", base + ".pem"}) == 0;
}

// A key and a certificate for "CN=`commonName`", signed by the authority `authority` of the same
// folder and valid for 127.0.0.1: `folder`/`name`.pem and `folder`/`name`.key.
inline bool MakeSignedCertificate(const std::string& folder, const std::string& name,
                                  const std::string& commonName, const std::string& authority) {
    const std::string base = folder + "/" + name, ca = folder + "/" + authority;
    std::ofstream(base + ".ext") << "subjectAltName=IP:127.0.0.1\n";
    return RunProgram({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + commonName,
                       "-keyout", base + ".key", "-out", base + ".csr"}) == 0 &&
           RunProgram({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", ca + ".pem", "-CAkey",
                       ca + ".key", "-CAcreateserial", "-days", "2", "-extfile", base + ".ext", "-out",
                       base + ".pem"}) == 0;
}

}  // namespace visor::test
