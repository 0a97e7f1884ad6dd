// A small HTTP server on the loopback interface for the download tests: it
// serves fixed bodies by path, can cut a body short, and counts requests.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace quor::test {

class LoopbackHttp {
public:
    LoopbackHttp();
    ~LoopbackHttp();
    // "http://127.0.0.1:port/"
    std::string Base() const;
    void Serve(const std::string& path, const std::string& body);
    // The path's response announces the whole body but ends after half of it.
    void CutShort(const std::string& path, bool cut = true);
    int Requests(const std::string& path);
    int TotalRequests();

private:
    void Loop();
    void Answer(int client);
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, bool> cut_;
    std::map<std::string, int> requests_;
    std::thread thread_;
};

}  // namespace quor::test
