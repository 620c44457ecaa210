/*
 * Builds web requests, runs them through a client kept as an engine module and delivers results at
 * the end of a frame. A request and the client share one HttpTransfer: Send hands it to
 * HttpClient::Start, which either queues it as rejected or passes it to the transport. EndOfFrame
 * collects rejected and finished transfers, marks them done and runs their callbacks. A coroutine
 * awaiting a request waits on the same done flag. Abort ends a transfer early without calling
 * back.
 */
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/log/Debug.h"
#include "platform/net/HttpClient.h"

namespace ringfall::platform {

const char* HttpResultName(HttpResult r) {
  switch (r) {
    case HttpResult::InProgress:
      return "in progress";
    case HttpResult::Success:
      return "success";
    case HttpResult::HttpError:
      return "HTTP error";
    case HttpResult::NetworkError:
      return "network error";
    case HttpResult::TimedOut:
      return "timed out";
    case HttpResult::TooLarge:
      return "too large";
    case HttpResult::BadAddress:
      return "bad address";
    case HttpResult::Aborted:
      return "aborted";
  }
  return "unknown";
}

bool IsWebAddress(const std::string& url, size_t maxLength) {
  if (url.empty() || url.size() > maxLength) return false;
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return false;
  }
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return std::tolower(c); });
  size_t hostAt = 0;
  if (lower.rfind("http://", 0) == 0) {
    hostAt = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    hostAt = 8;
  } else {
    return false;
  }
  return hostAt < url.size() && url[hostAt] != '/' && url[hostAt] != '?' && url[hostAt] != '#';
}

namespace {
std::shared_ptr<detail::HttpTransfer> MakeTransfer(HttpMethod method, std::string url, HttpOptions options) {
  auto t = std::make_shared<detail::HttpTransfer>();
  t->method = method;
  t->url = std::move(url);
  t->options = options;
  return t;
}
}  // namespace

HttpRequest HttpRequest::Get(std::string url, HttpOptions options) {
  return HttpRequest(MakeTransfer(HttpMethod::Get, std::move(url), options));
}

HttpRequest HttpRequest::Post(std::string url, std::string body, std::string contentType, HttpOptions options) {
  auto t = MakeTransfer(HttpMethod::Post, std::move(url), options);
  t->body = std::move(body);
  t->contentType = std::move(contentType);
  return HttpRequest(std::move(t));
}

HttpRequest& HttpRequest::OnComplete(Callback fn) {
  // Callbacks have to be added before the transfer finishes, since EndOfFrame takes the list once.
  if (fn) t_->callbacks.push_back(std::move(fn));
  return *this;
}

HttpRequest& HttpRequest::Send() {
  if (!t_->sent) HttpClient::Of(Engine::Current()).Start(t_);
  return *this;
}

void HttpRequest::Abort() {
  if (t_->sent && !t_->done) HttpClient::Of(Engine::Current()).Abort(t_);
}

bool HttpRequest::isDone() const { return t_->done; }
const HttpResponse& HttpRequest::response() const { return t_->response; }
const std::string& HttpRequest::url() const { return t_->url; }

bool HttpRequest::await_suspend(Routine::Handle h) {
  Send();
  // Returning false resumes the coroutine at once when the result is already there.
  if (t_->done) return false;
  auto& p = h.promise();
  p.wait = RoutineWait{};
  p.wait.kind = RoutineWait::Until;
  // The lambda shares the transfer, so the flag stays valid even if the request object goes away.
  p.wait.predicate = [t = t_] { return t->done; };
  return true;
}

// The client.

HttpClient::HttpClient(Engine& engine, std::unique_ptr<detail::HttpTransport> transport)
    : engine_(engine), transport_(std::move(transport)) {
  // The hook captures this, so the destructor has to remove it.
  hook_ = engine_.AddEndOfFrameHook([this] { EndOfFrame(); });
}

HttpClient::~HttpClient() {
  engine_.RemoveHook(hook_);
  AbortAll();
}

HttpClient& HttpClient::Of(Engine& engine) {
  if (auto* c = engine.FindModule<HttpClient>()) return *c;
  // The constructor is private, so make_unique cannot reach it.
  return engine.SetModule(std::unique_ptr<HttpClient>(new HttpClient(engine, detail::MakeDefaultTransport())));
}

HttpClient& HttpClient::UseTransport(Engine& engine, std::unique_ptr<detail::HttpTransport> transport) {
  HttpClient& c = Of(engine);
  // Abort goes to the current transport, so this must come before the swap.
  c.AbortAll();
  c.transport_ = std::move(transport);
  return c;
}

size_t HttpClient::InFlight() const { return inFlight_.size() + rejected_.size(); }

void HttpClient::Start(const std::shared_ptr<detail::HttpTransfer>& t) {
  if (t->sent) return;
  t->sent = true;
  // A refused transfer gets its result here but is not done yet: EndOfFrame reports it, so its
  // callbacks do not run inside Start.
  if (!IsWebAddress(t->url)) {
    t->response.result = HttpResult::BadAddress;
    t->response.error = "only http and https addresses are fetched";
    rejected_.push_back(t);
    return;
  }
  if (!transport_) {
    t->response.result = HttpResult::NetworkError;
    t->response.error = "no network on this build";
    rejected_.push_back(t);
    return;
  }
  inFlight_.push_back(t);
  transport_->Start(t);
}

void HttpClient::Abort(const std::shared_ptr<detail::HttpTransfer>& t) {
  auto it = std::find(inFlight_.begin(), inFlight_.end(), t);
  if (it != inFlight_.end()) {
    inFlight_.erase(it);
    if (transport_) transport_->Abort(t);
  }
  std::erase(rejected_, t);
  t->response.result = HttpResult::Aborted;
  t->response.error = "aborted";
  // Leaves EndOfFrame nothing to call and releases whatever the callbacks captured.
  t->callbacks.clear();
  t->done = true;
}

void HttpClient::AbortAll() {
  // Abort erases from the member lists, so the loops walk copies.
  auto all = inFlight_;
  for (auto& t : all) Abort(t);
  auto rejected = rejected_;
  for (auto& t : rejected) Abort(t);
}

void HttpClient::EndOfFrame() {
  // Taking the list first means a request refused during a callback waits for the next frame.
  std::vector<std::shared_ptr<detail::HttpTransfer>> finished = std::move(rejected_);
  rejected_.clear();
  if (transport_ && transport_->Active() > 0) transport_->Poll(finished);
  for (auto& t : finished) {
    std::erase(inFlight_, t);
    // Set before the callbacks run, so they see isDone() as true.
    t->done = true;
    // Moved out so that a callback adding another does not change the list being walked.
    auto callbacks = std::move(t->callbacks);
    t->callbacks.clear();
    for (auto& fn : callbacks) {
      // A throwing callback is logged, and the remaining ones still run.
      try {
        fn(t->response);
      } catch (const std::exception& e) {
        Debug::LogError(std::string("A web request's callback failed: ") + e.what());
      } catch (...) {
        Debug::LogError("A web request's callback failed");
      }
    }
  }
}

}  // namespace ringfall::platform
