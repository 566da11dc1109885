#pragma once
// Keeps the fetches of a test on this machine: the proxy variables libcurl
// reads are cleared for the test and restored after it.
#include <stdlib.h>

#include <map>
#include <string>

namespace komba::test {

class ProxyEnvironment {
public:
    ProxyEnvironment() {
        for (const char* name : kNames) {
            const char* value = ::getenv(name);
            if (value != nullptr) saved_[name] = value;
            ::unsetenv(name);
        }
        ::setenv("no_proxy", "*", 1);
    }
    ~ProxyEnvironment() {
        for (const char* name : kNames) {
            auto it = saved_.find(name);
            if (it != saved_.end()) {
                ::setenv(name, it->second.c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

    // Sends plain-http fetches through `proxy` (a loopback test server).
    void UseHttpProxy(const std::string& proxy) {
        ::unsetenv("no_proxy");
        ::setenv("http_proxy", proxy.c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                             "HTTPS_PROXY", "all_proxy",  "ALL_PROXY",
                                             "no_proxy",    "NO_PROXY"};
    std::map<std::string, std::string> saved_;
};

}  // namespace komba::test
