// The desktop transport: libcurl's multi interface, advanced without waiting once
// per frame.
#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/log/Debug.h"
#include "platform/net/HttpClient.h"

namespace ringfall::platform::detail {

namespace {

// libcurl is given the addresses of this object and of `error`, so each one is kept on the heap,
// where moving its owner into the map does not move it.
struct Easy {
  std::shared_ptr<HttpTransfer> transfer;
  curl_slist* headers = nullptr;
  bool tooLarge = false;
  char error[CURL_ERROR_SIZE] = {};
};

// The cap is tested before bytes are added, so the body never exceeds maxBytes; a piece that fills
// it exactly is still taken.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* e = static_cast<Easy*>(user);
  size_t n = size * count;
  auto& body = e->transfer->response.body;
  if (body.size() + n > e->transfer->options.maxBytes) {
    e->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  body.insert(body.end(), data, data + n);
  return n;
}

// libcurl gives 0 a special meaning as a time-out, so anything below a millisecond, negative
// values included, becomes 1.
long Millis(float seconds) { return std::max(1L, static_cast<long>(seconds * 1000.f)); }

class CurlTransport final : public HttpTransport {
 public:
  CurlTransport() {
    static std::once_flag once;
    // libcurl's process-wide set-up must come before its other calls; the flag is shared by all
    // transports, so a second one does not repeat it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
  }
  ~CurlTransport() override {
    // Release does not change the map, so calling it inside the loop is allowed; the handles must
    // leave multi_ before it is cleaned up.
    for (auto& [handle, e] : easies_) Release(handle);
    easies_.clear();
    if (multi_) curl_multi_cleanup(multi_);
  }

  void Start(const std::shared_ptr<HttpTransfer>& t) override {
    CURL* h = multi_ ? curl_easy_init() : nullptr;
    if (!h) {
      Fail(t, HttpResult::NetworkError, "the web client could not start");
      return;
    }
    auto e = std::make_unique<Easy>();
    e->transfer = t;
    const HttpOptions& o = t->options;
    curl_easy_setopt(h, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, e->error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, e.get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Millis(o.connectTimeout));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, Millis(o.timeout));
    // Refuses an answer whose announced length is over the cap before its body is read; WriteBody
    // catches those that announce none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, o.maxRedirects > 0 ? 1L : 0L);
    // Clamped because libcurl takes -1 as no limit. With 0 or less, following is off and a 302
    // comes back as an HttpError.
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, o.maxRedirects)));
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Ringfall");
    // No 100-continue round trip before a POST body.
    e->headers = curl_slist_append(e->headers, "Expect:");
    if (t->method == HttpMethod::Post) {
      std::string type = "Content-Type: " + (t->contentType.empty() ? "application/octet-stream" : t->contentType);
      e->headers = curl_slist_append(e->headers, type.c_str());
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      // An explicit size lets the body hold zero bytes. libcurl does not copy the data itself,
      // which stays valid through e->transfer.
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, t->body.data());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, e->headers);
    if (curl_multi_add_handle(multi_, h) != CURLM_OK) {
      curl_slist_free_all(e->headers);
      curl_easy_cleanup(h);
      Fail(t, HttpResult::NetworkError, "the web client could not start the request");
      return;
    }
    easies_.emplace(h, std::move(e));
  }

  void Abort(const std::shared_ptr<HttpTransfer>& t) override {
    for (auto it = easies_.begin(); it != easies_.end(); ++it) {
      if (it->second->transfer == t) {
        // Before erase, because Release finds the headers through the entry. The response is left
        // untouched, and the transfer will not show up in a later Poll.
        Release(it->first);
        easies_.erase(it);
        return;
      }
    }
    std::erase(failed_, t);
  }

  void Poll(std::vector<std::shared_ptr<HttpTransfer>>& finished) override {
    finished.insert(finished.end(), failed_.begin(), failed_.end());
    failed_.clear();
    if (easies_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = easies_.find(msg->easy_handle);
      if (it == easies_.end()) continue;
      // Everything wanted from `msg` and the handle is read here, as Release makes both invalid.
      Finish(msg->easy_handle, *it->second, msg->data.result);
      finished.push_back(it->second->transfer);
      Release(it->first);
      easies_.erase(it);
    }
  }

  size_t Active() const override { return easies_.size() + failed_.size(); }

 private:
  void Fail(const std::shared_ptr<HttpTransfer>& t, HttpResult result, const char* why) {
    t->response.result = result;
    t->response.error = why;
    failed_.push_back(t);
  }

  static void Finish(CURL* h, Easy& e, CURLcode code) {
    HttpResponse& r = e.transfer->response;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    char* type = nullptr;
    // The string belongs to the handle, so it is copied out before Release.
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) r.contentType = type;
    // The error buffer can stay empty, and then the general text for the code stands in.
    std::string detail = e.error[0] ? e.error : curl_easy_strerror(code);
    if (code == CURLE_OK) {
      // 204 is a success and 404 an HttpError; both keep the body that came.
      if (status >= 200 && status < 300) {
        r.result = HttpResult::Success;
      } else {
        r.result = HttpResult::HttpError;
        r.error = "the server answered " + std::to_string(status);
      }
      return;
    }
    r.body.clear();
    // WriteBody's stop arrives as a write error, which only the flag tells apart from other
    // failures.
    if (e.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.result = HttpResult::TooLarge;
      r.error = "the answer is larger than " + std::to_string(e.transfer->options.maxBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      r.result = HttpResult::TimedOut;
      r.error = detail;
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
      r.result = HttpResult::BadAddress;
      r.error = "only http and https addresses are fetched (" + detail + ")";
    } else {
      // What is left, such as a failed name lookup, a refused connection or more redirects than
      // allowed.
      r.result = HttpResult::NetworkError;
      r.error = detail;
    }
  }

  void Release(CURL* h) {
    auto it = easies_.find(h);
    curl_multi_remove_handle(multi_, h);
    if (it != easies_.end()) curl_slist_free_all(it->second->headers);
    curl_easy_cleanup(h);
  }

  CURLM* multi_ = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Easy>> easies_;
  // Transfers that never got going, held for the next Poll.
  std::vector<std::shared_ptr<HttpTransfer>> failed_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeDefaultTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace ringfall::platform::detail
