#pragma once
// The engine module that runs web requests. It polls its transport at the end of
// every frame and calls back for the requests that finished. The transport is
// libcurl's multi interface on desktop builds; another platform installs its own.
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/net/HttpRequest.h"

namespace ringfall::platform {

namespace detail {

struct HttpTransfer {
  HttpMethod method = HttpMethod::Get;
  std::string url, body, contentType;
  HttpOptions options;
  HttpResponse response;
  bool sent = false, done = false;
  std::vector<HttpRequest::Callback> callbacks;
};

// Moves bytes for the client. Never blocks; everything runs on the main thread.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Starts `t` (its address is already checked). On an immediate failure it
  // fills the response and reports it at the next Poll.
  virtual void Start(const std::shared_ptr<HttpTransfer>& t) = 0;
  virtual void Abort(const std::shared_ptr<HttpTransfer>& t) = 0;
  // Makes progress and appends the transfers that finished, responses filled.
  virtual void Poll(std::vector<std::shared_ptr<HttpTransfer>>& finished) = 0;
  virtual size_t Active() const = 0;
};

std::unique_ptr<HttpTransport> MakeDefaultTransport();

}  // namespace detail

class HttpClient final : public EngineModule {
 public:
  static HttpClient& Of(Engine& engine);
  // Replaces the transport; requests in flight on the old one are aborted.
  static HttpClient& UseTransport(Engine& engine, std::unique_ptr<detail::HttpTransport> transport);

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient() override;

  void Start(const std::shared_ptr<detail::HttpTransfer>& t);
  void Abort(const std::shared_ptr<detail::HttpTransfer>& t);
  // Requests sent and not finished.
  size_t InFlight() const;

 private:
  HttpClient(Engine& engine, std::unique_ptr<detail::HttpTransport> transport);
  void EndOfFrame();
  void AbortAll();

  Engine& engine_;
  std::unique_ptr<detail::HttpTransport> transport_;
  std::vector<std::shared_ptr<detail::HttpTransfer>> inFlight_;
  std::vector<std::shared_ptr<detail::HttpTransfer>> rejected_;  // bad addresses, reported next frame
  int hook_ = 0;
};

}  // namespace ringfall::platform
