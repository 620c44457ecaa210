// The desktop transport: libcurl's multi interface, advanced without waiting once
// per frame. libcurl and the thirty libraries it brings (TLS, Kerberos, LDAP, ...)
// are loaded at the first request, not at start: a run that sends none, such as
// one without a remote tuning address, never loads them, and starts sooner.
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/log/Debug.h"
#include "platform/net/HttpClient.h"

#ifndef RINGFALL_CURL_LIBRARY
#define RINGFALL_CURL_LIBRARY "libcurl.so.4"
#endif

namespace ringfall::platform::detail {

namespace {

// The libcurl functions the transport calls, looked up in the library once.
struct Curl {
  // decltype takes only each function's type from the curl header and does not refer to the
  // function itself, so these members do not need libcurl at link time.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <typename F>
bool Find(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

// The loaded library, or null (said once in the log) when it cannot be loaded.
const Curl* LoadCurl() {
  // The static runs this lambda once, on the first call, and keeps the result. A failure is kept
  // too: later calls get the same null without another try or another line in the log.
  static const Curl* curl = []() -> const Curl* {
    // RTLD_NOW resolves the library's symbols here, so a broken dependency fails the load and not
    // a request halfway. RTLD_LOCAL keeps them from serving other libraries. The handle stays open
    // because the table's pointers lead into the library.
    void* lib = dlopen(RINGFALL_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      std::string text = "Web requests are off: ";
      text += why ? why : RINGFALL_CURL_LIBRARY;
      Debug::LogWarning(text);
      return nullptr;
    }
    // Static, because the address returned below must outlive the lambda.
    static Curl c;
    // The chain stops at the first missing name. A partly filled table is never returned, so
    // callers need not test single functions for null.
    const bool all = Find(lib, "curl_global_init", c.global_init) && Find(lib, "curl_multi_init", c.multi_init) &&
                     Find(lib, "curl_multi_cleanup", c.multi_cleanup) &&
                     Find(lib, "curl_multi_add_handle", c.multi_add_handle) &&
                     Find(lib, "curl_multi_remove_handle", c.multi_remove_handle) &&
                     Find(lib, "curl_multi_perform", c.multi_perform) &&
                     Find(lib, "curl_multi_info_read", c.multi_info_read) &&
                     Find(lib, "curl_easy_init", c.easy_init) && Find(lib, "curl_easy_setopt", c.easy_setopt) &&
                     Find(lib, "curl_easy_getinfo", c.easy_getinfo) &&
                     Find(lib, "curl_easy_cleanup", c.easy_cleanup) &&
                     Find(lib, "curl_easy_strerror", c.easy_strerror) &&
                     Find(lib, "curl_slist_append", c.slist_append) &&
                     Find(lib, "curl_slist_free_all", c.slist_free_all);
    if (!all) {
      std::string text = "Web requests are off: ";
      text += RINGFALL_CURL_LIBRARY;
      text += " lacks a function the game calls";
      Debug::LogWarning(text);
      return nullptr;
    }
    c.global_init(CURL_GLOBAL_DEFAULT);
    return &c;
  }();
  return curl;
}

// What one transfer needs besides its handle. libcurl holds raw pointers to this object and to
// `error`, so it lives on the heap at a fixed address and must outlast the transfer.
struct Easy {
  std::shared_ptr<HttpTransfer> transfer;
  curl_slist* headers = nullptr;
  bool tooLarge = false;
  char error[CURL_ERROR_SIZE] = {};
};

// libcurl calls this from multi_perform with each piece of the body. The cap is checked before the
// piece is added: with maxBytes 10 and 6 bytes held, 4 more fit exactly, while 5 would make 11 and
// stop the transfer.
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

// At least 1, because libcurl gives a time-out of 0 a special meaning. 2.5 s gives 2500, while
// 0.0004 s truncates to 0 and becomes 1.
long Millis(float seconds) { return std::max(1L, static_cast<long>(seconds * 1000.f)); }

class CurlTransport final : public HttpTransport {
 public:
  CurlTransport() = default;
  // Release leaves the map alone, so the loop may call it while iterating. The easy handles have
  // to leave the multi handle before that is cleaned up. With no library loaded the map is empty.
  ~CurlTransport() override {
    for (auto& [handle, e] : easies_) Release(handle);
    easies_.clear();
    if (multi_) curl_->multi_cleanup(multi_);
  }

  void Start(const std::shared_ptr<HttpTransfer>& t) override {
    // The first Start sets up the library and the multi handle. If loading failed, curl_ stays
    // null and the next Start asks again, but gets the null that LoadCurl kept.
    if (!curl_ && (curl_ = LoadCurl())) multi_ = curl_->multi_init();
    CURL* h = multi_ ? curl_->easy_init() : nullptr;
    if (!h) {
      Fail(t, HttpResult::NetworkError, "the web client could not start");
      return;
    }
    auto e = std::make_unique<Easy>();
    e->transfer = t;
    const HttpOptions& o = t->options;
    curl_->easy_setopt(h, CURLOPT_URL, t->url.c_str());
    curl_->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(h, CURLOPT_ERRORBUFFER, e->error);
    curl_->easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_->easy_setopt(h, CURLOPT_WRITEDATA, e.get());
    curl_->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Millis(o.connectTimeout));
    curl_->easy_setopt(h, CURLOPT_TIMEOUT_MS, Millis(o.timeout));
    curl_->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
    curl_->easy_setopt(h, CURLOPT_FOLLOWLOCATION, o.maxRedirects > 0 ? 1L : 0L);
    curl_->easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, o.maxRedirects)));
#if LIBCURL_VERSION_NUM >= 0x075500
    // 0x075500 is libcurl 7.85.0, which brought these options in place of the bit masks. Redirects
    // have their own list, so an http address cannot lead on to another scheme.
    curl_->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_->easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_->easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_->easy_setopt(h, CURLOPT_USERAGENT, "Ringfall");
    // No 100-continue round trip before a POST body.
    e->headers = curl_->slist_append(e->headers, "Expect:");
    if (t->method == HttpMethod::Post) {
      std::string type = "Content-Type: " + (t->contentType.empty() ? "application/octet-stream" : t->contentType);
      e->headers = curl_->slist_append(e->headers, type.c_str());
      curl_->easy_setopt(h, CURLOPT_POST, 1L);
      // The size is given, so a body holding zero bytes is not cut at the first one. libcurl keeps
      // only a pointer to the body; e->transfer keeps that memory alive.
      curl_->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
      curl_->easy_setopt(h, CURLOPT_POSTFIELDS, t->body.data());
    }
    curl_->easy_setopt(h, CURLOPT_HTTPHEADER, e->headers);
    // The Easy is not in the map yet, so Release could not find its headers; they are freed here
    // directly.
    if (curl_->multi_add_handle(multi_, h) != CURLM_OK) {
      curl_->slist_free_all(e->headers);
      curl_->easy_cleanup(h);
      Fail(t, HttpResult::NetworkError, "the web client could not start the request");
      return;
    }
    easies_.emplace(h, std::move(e));
  }

  void Abort(const std::shared_ptr<HttpTransfer>& t) override {
    for (auto it = easies_.begin(); it != easies_.end(); ++it) {
      if (it->second->transfer == t) {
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
    // Also keeps curl_ from being used when the library did not load, since no entry can exist
    // then.
    if (easies_.empty()) return;
    int running = 0;
    curl_->multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_->multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = easies_.find(msg->easy_handle);
      if (it == easies_.end()) continue;
      // Finish asks the handle for its status and type, so it runs before Release. Release also
      // invalidates `msg`, which must not be read after it.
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

  void Finish(CURL* h, Easy& e, CURLcode code) const {
    HttpResponse& r = e.transfer->response;
    long status = 0;
    curl_->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    char* type = nullptr;
    if (curl_->easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) r.contentType = type;
    std::string detail = e.error[0] ? e.error : curl_->easy_strerror(code);
    if (code == CURLE_OK) {
      if (status >= 200 && status < 300) {
        r.result = HttpResult::Success;
      } else {
        r.result = HttpResult::HttpError;
        r.error = "the server answered " + std::to_string(status);
      }
      return;
    }
    r.body.clear();
    // A stop by WriteBody arrives here as a plain write error, so the flag tells it from other
    // failures. The second test covers a length over CURLOPT_MAXFILESIZE_LARGE.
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
      r.result = HttpResult::NetworkError;
      r.error = detail;
    }
  }

  // Detaches the handle first, because libcurl may read the headers as long as the transfer runs.
  // The map entry is left for the caller to erase afterwards.
  void Release(CURL* h) {
    auto it = easies_.find(h);
    curl_->multi_remove_handle(multi_, h);
    if (it != easies_.end()) curl_->slist_free_all(it->second->headers);
    curl_->easy_cleanup(h);
  }

  const Curl* curl_ = nullptr;  // loaded at the first request
  CURLM* multi_ = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Easy>> easies_;
  std::vector<std::shared_ptr<HttpTransfer>> failed_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeDefaultTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace ringfall::platform::detail
