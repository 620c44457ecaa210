// The browser build's transport: the browser's own requests (XMLHttpRequest through
// emscripten's fetch), answered on the main thread between frames. The browser
// follows redirects itself, and its same-origin rules decide what may be asked.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace ringfall::platform::detail {

namespace {

double Now() { return emscripten_get_now() / 1000.0; }

// Node.js (where the browser build's tests run) has no XMLHttpRequest.
EM_JS(int, ringfall_can_request, (), { return typeof XMLHttpRequest == "function" ? 1 : 0; });

// The value of one response header (names compared without case), or "".
std::string HeaderValue(const std::string& headers, const char* name) {
  // `name` must be given in lower case, since only the header's letters are lowered. For
  // "content-type" n is 12, and "Content-Type: text/html" has its colon at index 12, so the result
  // is "text/html".
  size_t n = std::strlen(name);
  size_t pos = 0;
  while (pos < headers.size()) {
    size_t end = headers.find("\r\n", pos);
    if (end == std::string::npos) end = headers.size();
    std::string_view line(headers.data() + pos, end - pos);
    // The length is tested first so that line[n] exists; the colon keeps a longer name with the
    // same beginning from matching.
    if (line.size() > n && line[n] == ':' &&
        std::equal(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(n), name,
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      std::string_view v = line.substr(n + 1);
      while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
      return std::string(v);
    }
    pos = end + 2;
  }
  return {};
}

class FetchTransport final : public HttpTransport {
 public:
  ~FetchTransport() override {
    for (auto& item : items_) Close(*item);
  }

  void Start(const std::shared_ptr<HttpTransfer>& t) override {
    if (!ringfall_can_request()) {
      Fail(t, HttpResult::NetworkError, "this place has no web access");
      return;
    }
    auto item = std::make_unique<Item>();
    item->owner = this;
    item->transfer = t;
    // At least a millisecond ahead. Poll compares this with its own reading of the clock, so a
    // time-out is noticed only when Poll runs.
    item->deadline = Now() + std::max(0.001f, t->options.timeout);
    const bool post = t->method == HttpMethod::Post;
    if (post) {
      // The list is filled before pointers are taken into it; a string added later could move the
      // others and leave those pointers dangling.
      item->headers = {"Content-Type",
                       t->contentType.empty() ? std::string("application/octet-stream") : t->contentType};
      for (const std::string& h : item->headers) item->headerPointers.push_back(h.c_str());
    }
    // The fetch call expects name, value and so on, ended by a null; a GET passes the null alone.
    item->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Callbacks get back only this raw pointer, which stays valid as items_ grows because the
    // vector holds owners, not the items themselves.
    attr.userData = item.get();
    attr.onsuccess = OnDone;
    attr.onerror = OnDone;
    attr.onprogress = OnProgress;
    attr.requestHeaders = item->headerPointers.data();
    if (post) {
      attr.requestData = t->body.data();
      attr.requestDataSize = t->body.size();
    }
    Item* raw = item.get();
    // Stored before the request starts, so the item already has its owner should a callback come
    // during the call.
    items_.push_back(std::move(item));
    raw->fetch = emscripten_fetch(&attr, t->url.c_str());
    if (!raw->fetch && !raw->finished) {
      raw->finished = true;
      Fail(t, HttpResult::NetworkError, "the browser could not start the request");
    }
  }

  void Abort(const std::shared_ptr<HttpTransfer>& t) override {
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if ((*it)->transfer == t) {
        // Close may call OnDone, which reads the item, so the item is destroyed only afterwards.
        Close(**it);
        items_.erase(it);
        return;
      }
    std::erase(failed_, t);
  }

  void Poll(std::vector<std::shared_ptr<HttpTransfer>>& finished) override {
    finished.insert(finished.end(), failed_.begin(), failed_.end());
    failed_.clear();
    double now = Now();
    // Two passes: this one ends requests that are over the cap or late, the next hands over
    // everything finished. An item finished by OnDone keeps its answer even if its deadline has
    // since passed.
    for (auto& item : items_) {
      if (item->finished) continue;
      HttpResponse& r = item->transfer->response;
      if (item->tooLarge) {
        r.result = HttpResult::TooLarge;
        r.error = "the answer is larger than " + std::to_string(item->transfer->options.maxBytes) + " bytes";
      } else if (now >= item->deadline) {
        r.result = HttpResult::TimedOut;
        r.error = "no whole answer within " + std::to_string(item->transfer->options.timeout) + " s";
      } else {
        continue;
      }
      r.body.clear();
      // Close sets `closing`, so the error callback it may cause cannot overwrite the result just
      // written.
      Close(*item);
      item->finished = true;
    }
    // Whatever finished (in a browser callback or just now) is handed over.
    for (auto it = items_.begin(); it != items_.end();) {
      if ((*it)->finished) {
        finished.push_back((*it)->transfer);
        // Does nothing for an item closed above, whose `fetch` is already null; for one ended by
        // OnDone it frees the browser's data.
        Close(**it);
        it = items_.erase(it);
      } else {
        ++it;
      }
    }
  }

  size_t Active() const override { return items_.size() + failed_.size(); }

 private:
  struct Item {
    FetchTransport* owner = nullptr;
    std::shared_ptr<HttpTransfer> transfer;
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> headers;
    std::vector<const char*> headerPointers;
    double deadline = 0.0;
    bool finished = false;  // the response is filled in
    bool tooLarge = false;
    bool closing = false;
  };

  void Fail(const std::shared_ptr<HttpTransfer>& t, HttpResult result, const char* why) {
    t->response.result = result;
    t->response.error = why;
    failed_.push_back(t);
  }

  // Ends the browser's side of a request; its error callback, called by the
  // close itself when the request was in flight, is then ignored.
  static void Close(Item& item) {
    if (!item.fetch) return;
    item.closing = true;
    emscripten_fetch_t* f = item.fetch;
    item.fetch = nullptr;
    emscripten_fetch_close(f);
  }

  // Only marks the item; the next Poll closes it. With a cap of 100, an announced total of 150
  // marks it at once, and so do 90 earlier bytes plus 20 new ones.
  static void OnProgress(emscripten_fetch_t* f) {
    auto* item = static_cast<Item*>(f->userData);
    if (item->closing || item->finished) return;
    size_t cap = item->transfer->options.maxBytes;
    // Told ahead by the server's length, or counted as the bytes come.
    if (f->totalBytes > cap || f->dataOffset + f->numBytes > cap) item->tooLarge = true;
  }

  // Serves both success and error and decides by the status. The body is copied, as `f` and its
  // data go away when the request is closed.
  static void OnDone(emscripten_fetch_t* f) {
    auto* item = static_cast<Item*>(f->userData);
    if (item->closing || item->finished) return;
    item->finished = true;
    HttpResponse& r = item->transfer->response;
    r.status = f->status;
    size_t length = emscripten_fetch_get_response_headers_length(f);
    if (length > 0) {
      // One byte more for the terminating zero, which the resize then drops.
      std::string headers(length + 1, '\0');
      emscripten_fetch_get_response_headers(f, headers.data(), headers.size());
      headers.resize(length);
      r.contentType = HeaderValue(headers, "content-type");
    }
    const size_t cap = item->transfer->options.maxBytes;
    // The final check, for a body that no progress call caught.
    if (f->numBytes > cap) {
      r.result = HttpResult::TooLarge;
      r.error = "the answer is larger than " + std::to_string(cap) + " bytes";
      return;
    }
    if (f->data && f->numBytes) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(f->data);
      r.body.assign(bytes, bytes + f->numBytes);
    }
    // 204 counts as success and 404 as an HttpError with its body kept; 0 means no answer came.
    if (f->status >= 200 && f->status < 300) {
      r.result = HttpResult::Success;
    } else if (f->status > 0 && f->status < 600) {
      r.result = HttpResult::HttpError;
      r.error = "the server answered " + std::to_string(f->status);
    } else {
      // No answer: refused, unreachable, blocked by the browser's rules, or broken off.
      r.body.clear();
      r.status = 0;
      r.result = HttpResult::NetworkError;
      r.error =
          std::string("the browser got no answer") + (f->statusText[0] ? std::string(" (") + f->statusText + ")" : "");
    }
  }

  std::vector<std::unique_ptr<Item>> items_;
  std::vector<std::shared_ptr<HttpTransfer>> failed_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeDefaultTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace ringfall::platform::detail
