#pragma once
// Web requests: GET (text or bytes) and POST, run by the engine without ever
// blocking a frame. A request is sent on the running engine and finishes on a
// later frame; its callbacks run on the main thread at the end of that frame.
//
//   HttpRequest::Get(url).OnComplete([](const HttpResponse& r) { ... }).Send();
//
//   Routine Fetch() {
//     HttpRequest request = HttpRequest::Get(url);
//     HttpResponse r = co_await request;
//     if (r.ok()) Use(r.text());
//   }
//
// Only http and https addresses are fetched, redirects included; certificates
// are verified. A server's answer (any status) is told apart from a network
// failure (no answer, time-out, refused connection).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Routine.h"

namespace ringfall::platform {

enum class HttpMethod { Get, Post };

enum class HttpResult {
  InProgress,
  Success,       // the server answered 2xx
  HttpError,     // the server answered with another status (see `status`)
  NetworkError,  // no answer: refused, unreachable, name not found, TLS failure, broken transfer
  TimedOut,      // the connect or the total time-out ran out
  TooLarge,      // the body passed the size cap; what came is dropped
  BadAddress,    // not an http or https address (or a redirect to one)
  Aborted,       // stopped by Abort or by the engine going away
};
const char* HttpResultName(HttpResult r);

struct HttpOptions {
  float connectTimeout = 10.f;  // seconds to make the connection
  float timeout = 30.f;         // seconds for the whole transfer
  size_t maxBytes = 16u << 20;  // size cap of the body
  int maxRedirects = 5;
};

struct HttpResponse {
  HttpResult result = HttpResult::InProgress;
  long status = 0;  // the server's last status line; 0 when no answer came
  std::vector<uint8_t> body;
  std::string contentType;
  std::string error;  // what went wrong, for the log; empty on success

  bool ok() const { return result == HttpResult::Success; }
  bool isHttpError() const { return result == HttpResult::HttpError; }
  bool isNetworkError() const { return result == HttpResult::NetworkError || result == HttpResult::TimedOut; }
  std::string text() const { return std::string(body.begin(), body.end()); }
};

namespace detail {
struct HttpTransfer;
}

class HttpRequest {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  static HttpRequest Get(std::string url, HttpOptions options = {});
  static HttpRequest Post(std::string url, std::string body, std::string contentType, HttpOptions options = {});

  // Called once when the request finishes (not after Abort). A callback that
  // throws is logged; the others still run.
  HttpRequest& OnComplete(Callback fn);
  // Starts the request on the running engine; later calls do nothing.
  HttpRequest& Send();
  // Stops a request in flight: it finishes as Aborted without calling back.
  void Abort();

  bool isDone() const;
  const HttpResponse& response() const;
  const std::string& url() const;

  // Awaiting sends the request if needed and resumes the routine on the frame
  // it finishes, with its response.
  bool await_ready() const { return isDone(); }
  bool await_suspend(Routine::Handle h);
  HttpResponse await_resume() const { return response(); }

 private:
  explicit HttpRequest(std::shared_ptr<detail::HttpTransfer> t) : t_(std::move(t)) {}
  std::shared_ptr<detail::HttpTransfer> t_;
};

// True for an address this layer will fetch: http:// or https:// with a host,
// printable ASCII, at most `maxLength` characters.
bool IsWebAddress(const std::string& url, size_t maxLength = 2048);

}  // namespace ringfall::platform
