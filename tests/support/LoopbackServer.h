#pragma once
// Web servers on the loopback interface for tests, on ports the system picks.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/WallClock.h"

namespace ringfall::testing {

// A cpp-httplib server with the routes `setUp` adds, serving on its own thread.
class LoopbackServer {
 public:
  using Routes = std::function<void(httplib::Server&)>;
  // `server` may be an httplib::SSLServer; the addresses are then https.
  explicit LoopbackServer(const Routes& setUp, std::unique_ptr<httplib::Server> server = nullptr,
                          const char* scheme = "http")
      : server_(server ? std::move(server) : std::make_unique<httplib::Server>()), scheme_(scheme) {
    setUp(*server_);
    // One request per connection: a client's idle kept-alive connection would
    // otherwise hold stop() for the keep-alive time-out.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  ~LoopbackServer() {
    while (!server_->is_running()) std::this_thread::yield();
    server_->stop();
    thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return std::string(scheme_) + "://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  const char* scheme_;
  int port_ = 0;
  std::thread thread_;
};

// A port that takes connections into its backlog and never answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 16);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentListener() { close(fd_); }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// An address on a loopback port nothing listens on (connections are refused).
inline std::string RefusedUrl(const std::string& path) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace ringfall::testing
