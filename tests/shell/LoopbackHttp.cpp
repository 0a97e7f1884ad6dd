#include "shell/LoopbackHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quor::test {

LoopbackHttp::LoopbackHttp() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so that tests running side by side don't collide;
    // getsockname below reads back which one it was.
    a.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 16);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Loop(); });
}

LoopbackHttp::~LoopbackHttp() {
    // The order matters: Loop sees the flag after its current poll or answer, the join waits for
    // that, and only then is the socket closed that the thread was using.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LoopbackHttp::Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// The path is the key just as it stands in the request line, with its leading slash. Serving a
// path again replaces its body.
void LoopbackHttp::Serve(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> l(m_);
    bodies_[path] = body;
}

void LoopbackHttp::CutShort(const std::string& path, bool cut) {
    std::lock_guard<std::mutex> l(m_);
    cut_[path] = cut;
}

int LoopbackHttp::Requests(const std::string& path) {
    std::lock_guard<std::mutex> l(m_);
    // A path that was never asked for gets a new entry of 0, which leaves TotalRequests unchanged.
    return requests_[path];
}

int LoopbackHttp::TotalRequests() {
    std::lock_guard<std::mutex> l(m_);
    int n = 0;
    for (const auto& r : requests_) n += r.second;
    return n;
}

void LoopbackHttp::Loop() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The wait ends after 20 ms even without a client, so that stop_ is looked at again.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        Answer(client);
        ::close(client);
    }
}

void LoopbackHttp::Answer(int client) {
    std::string request;
    char buf[2048];
    // The header may arrive in several pieces, so reading goes on until its closing blank line. A
    // client that closes earlier gets no answer and isn't counted.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, std::size_t(n));
    }
    // In "GET /a HTTP/1.1" the first space is at 3, so a is 4; the next space is at 6, which
    // leaves "/a".
    const std::size_t a = request.find(' ') + 1;
    const std::string path = request.substr(a, request.find(' ', a) - a);
    std::string body, head;
    bool found = false, cut = false;
    {
        // The lock covers only the counting and copying, so a slow client can't hold up the test's
        // thread during the send. Unknown paths are counted too.
        std::lock_guard<std::mutex> l(m_);
        ++requests_[path];
        auto it = bodies_.find(path);
        found = it != bodies_.end();
        if (found) body = it->second;
        cut = cut_[path];
    }
    if (!found) {
        head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        return;
    }
    head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    // A cut body of 10 bytes is announced as 10 but sent as 5. Loop then closes the connection,
    // which is how the client notices that the rest is absent.
    const std::string sent = head + (cut ? body.substr(0, body.size() / 2) : body);
    ::send(client, sent.data(), sent.size(), MSG_NOSIGNAL);
}

}  // namespace quor::test
