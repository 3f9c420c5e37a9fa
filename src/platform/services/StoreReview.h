// StoreReview: the store's in-app review flow. Requesting the flow yields review information or
// an error; launching it with that information shows the store's dialog. Both are asynchronous:
// they return an operation that a routine can wait on, or that calls back when done.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class StoreReview {
public:
    enum class Error { None = 0, NotAvailable = 1, RequestFailed = 2 };

    struct ReviewInfo {
        int64_t id = 0;
    };

    class Operation {
    public:
        bool IsDone() const { return _done; }
        Error GetError() const { return _error; }
        // Set when a request ended without an error.
        const std::optional<ReviewInfo>& Info() const { return _info; }
        // Runs once when the operation ends (at once when it already has).
        void OnDone(std::function<void()> callback);
        // Ends the operation; later calls do nothing. For backends.
        void Finish(Error error, std::optional<ReviewInfo> info = std::nullopt);

    private:
        bool _done = false;
        Error _error = Error::None;
        std::optional<ReviewInfo> _info;
        std::vector<std::function<void()>> _callbacks;
    };

    virtual ~StoreReview() = default;
    virtual std::shared_ptr<Operation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<Operation> LaunchReviewFlow(const ReviewInfo& info) = 0;
    // Whether the review can only be launched from the handling of a tap (a review page in a
    // browser); a request and launch made then end inside that handling.
    virtual bool NeedsTap() const { return false; }

    static StoreReview& Current();
    static void Install(std::shared_ptr<StoreReview> service);
};

// No store on this device: both steps log one info line and end at once without an error.
class LoggingStoreReview : public StoreReview {
public:
    std::shared_ptr<Operation> RequestReviewFlow() override;
    std::shared_ptr<Operation> LaunchReviewFlow(const ReviewInfo& info) override;

private:
    int64_t _nextId = 1;
};

// The review as a web page (the desktop and browser builds have no store of their own): the
// request ends at once, with an error when the address is not an http(s) address; the launch opens
// the page through AppInfo::OpenUrl, which checks it again.
class PageStoreReview : public StoreReview {
public:
    explicit PageStoreReview(std::string pageUrl) : _pageUrl(std::move(pageUrl)) {}
    std::shared_ptr<Operation> RequestReviewFlow() override;
    std::shared_ptr<Operation> LaunchReviewFlow(const ReviewInfo& info) override;
    bool NeedsTap() const override;
    const std::string& PageUrl() const { return _pageUrl; }

private:
    std::string _pageUrl;
    int64_t _nextId = 1;
};

// Keeps what was asked, for tests.
class RecordingStoreReview : public StoreReview {
public:
    // What requests end with; Error::None gives review information.
    Error requestError = Error::None;
    // When false, operations wait for CompletePending().
    bool completeAtOnce = true;
    bool needsTap = false;
    bool NeedsTap() const override { return needsTap; }

    std::shared_ptr<Operation> RequestReviewFlow() override;
    std::shared_ptr<Operation> LaunchReviewFlow(const ReviewInfo& info) override;
    void CompletePending();

    int RequestCount() const { return _requests; }
    const std::vector<ReviewInfo>& Launched() const { return _launched; }

private:
    void Finish(const std::shared_ptr<Operation>& op, bool isRequest);
    struct Waiting {
        std::shared_ptr<Operation> op;
        bool isRequest;
    };
    std::vector<Waiting> _waiting;
    std::vector<ReviewInfo> _launched;
    int _requests = 0;
    int64_t _nextId = 1;
};

} // namespace Engine
