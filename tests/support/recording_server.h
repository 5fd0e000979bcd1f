#pragma once
// A loopback HTTP server for tests: records the raw request targets it gets and
// answers with a set body and status.
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "platform/inet/exclusive_port.h"

namespace vestra::testing {

class RecordingServer {
public:
    RecordingServer() {
        // Recorded before answering, so a target is there once the client has its answer.
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            targets_.push_back(req.target);
            res.status = status_;
            res.set_content(body_, "text/html");
        });
        // Clients keep their connections: an idle one is closed at once, so that stop()
        // does not wait out the keep-alive time.
        server_.set_keep_alive_timeout(0);
        server_.set_socket_options(vestra::platform::inet::exclusive_port_options);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~RecordingServer() {
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    void answer(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        status_ = status;
    }
    std::vector<std::string> targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> targets_;
    std::string body_ = "1";
    int status_ = 200;
};

// Percent-decoding of a raw request target, as the receiving page does.
inline std::string percent_decoded(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
            out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += raw[i];
        }
    }
    return out;
}

}  // namespace vestra::testing
