/*
 * Owns the installed review service and implements three of them: one that only logs, one that
 * opens a web page and one that records calls. Each request or launch returns an operation that
 * callers observe through OnDone, and it may already be finished when it is returned.
 */
#include "platform/services/StoreReview.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"
#include "platform/services/AppInfo.h"

namespace Engine {

namespace {
std::shared_ptr<StoreReview>& Installed() {
    static std::shared_ptr<StoreReview> service;
    return service;
}
} // namespace

TR_STATIC_RESET([] { Installed().reset(); })

StoreReview& StoreReview::Current() {
    auto& service = Installed();
    if (!service) service = std::make_shared<LoggingStoreReview>();
    return *service;
}

void StoreReview::Install(std::shared_ptr<StoreReview> service) {
    Installed() = std::move(service);
}

// A callback added after the end runs at once inside this call, so callers need not care whether
// the operation finished before they registered.
void StoreReview::Operation::OnDone(std::function<void()> callback) {
    if (!callback) return;
    if (_done) {
        callback();
        return;
    }
    _callbacks.push_back(std::move(callback));
}

// Only the first call counts; later results are ignored. The review info is kept only on success.
void StoreReview::Operation::Finish(Error error, std::optional<ReviewInfo> info) {
    if (_done) return;
    _done = true;
    _error = error;
    _info = error == Error::None ? info : std::nullopt;
    // The state is final and the list is moved out before any callback runs. A callback that calls
    // OnDone on the same operation is then run directly and does not alter the list being walked.
    auto callbacks = std::move(_callbacks);
    _callbacks.clear();
    for (auto& callback : callbacks)
        callback();
}

std::shared_ptr<StoreReview::Operation> LoggingStoreReview::RequestReviewFlow() {
    Log::Info("Store review: review flow requested (no store on this device)");
    auto op = std::make_shared<Operation>();
    op->Finish(Error::None, ReviewInfo{_nextId++});
    return op;
}

std::shared_ptr<StoreReview::Operation> LoggingStoreReview::LaunchReviewFlow(const ReviewInfo& info) {
    Log::Info("Store review: review flow " + std::to_string(info.id) + " launched (no store on this device)");
    auto op = std::make_shared<Operation>();
    op->Finish(Error::None);
    return op;
}

std::shared_ptr<StoreReview::Operation> PageStoreReview::RequestReviewFlow() {
    auto op = std::make_shared<Operation>();
    // The address is checked at the request, so a page that cannot be opened ends the flow with
    // NotAvailable before a launch.
    if (AppInfo::IsWebAddress(_pageUrl)) {
        op->Finish(Error::None, ReviewInfo{_nextId++});
    } else {
        Log::Warning("Store review: the review page is not an http(s) address; no review");
        op->Finish(Error::NotAvailable);
    }
    return op;
}

// Finishes without an error as soon as OpenUrl returns, so the result does not tell whether a
// review was written.
std::shared_ptr<StoreReview::Operation> PageStoreReview::LaunchReviewFlow(const ReviewInfo&) {
    auto op = std::make_shared<Operation>();
    AppInfo::Current().OpenUrl(_pageUrl);
    op->Finish(Error::None);
    return op;
}

bool PageStoreReview::NeedsTap() const {
    return AppInfo::Current().OpensPagesOnlyFromATap();
}

// The operation is finished here or queued with a flag that tells a request from a launch, because
// the two end differently.
std::shared_ptr<StoreReview::Operation> RecordingStoreReview::RequestReviewFlow() {
    ++_requests;
    auto op = std::make_shared<Operation>();
    if (completeAtOnce)
        Finish(op, true);
    else
        _waiting.push_back({op, true});
    return op;
}

std::shared_ptr<StoreReview::Operation> RecordingStoreReview::LaunchReviewFlow(const ReviewInfo& info) {
    _launched.push_back(info);
    auto op = std::make_shared<Operation>();
    if (completeAtOnce)
        Finish(op, false);
    else
        _waiting.push_back({op, false});
    return op;
}

// requestError is read when the operation ends, not when it was requested, so it can still be
// changed while the request waits. A failed request uses up no id, and launches ignore
// requestError.
void RecordingStoreReview::Finish(const std::shared_ptr<Operation>& op, bool isRequest) {
    if (!isRequest)
        op->Finish(Error::None);
    else if (requestError == Error::None)
        op->Finish(Error::None, ReviewInfo{_nextId++});
    else
        op->Finish(requestError);
}

void RecordingStoreReview::CompletePending() {
    // The queue is emptied first, so operations started by callbacks during the loop wait for the
    // next CompletePending() and do not disturb the iteration.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& w : waiting)
        Finish(w.op, w.isRequest);
}

} // namespace Engine
