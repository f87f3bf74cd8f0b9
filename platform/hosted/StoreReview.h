#pragma once
// The store's review prompt. This hosted build sells through no store, so the
// embedded service asks nothing; tests install a recorder.
namespace platform {

class IStoreReview {
public:
    virtual ~IStoreReview() = default;
    // Asks for the prompt; returns at once (the store decides whether it shows).
    virtual void Request() = 0;
};

class NoStoreReview : public IStoreReview {
public:
    void Request() override {}
};

class RecordingStoreReview : public IStoreReview {
public:
    void Request() override { ++requests; }
    int requests = 0;
};

class StoreReview {
public:
    // The service in use: the one installed, or the embedded one.
    static IStoreReview& Current();
    // Null goes back to the embedded service (not owned).
    static void Install(IStoreReview* service);
};

}  // namespace platform
