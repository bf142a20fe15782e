#pragma once
// What every analytics sink of the monetisation kit can be asked first: set itself up.
namespace Halcyra::Coinvale {

class IAnalyticsBase {
public:
    virtual ~IAnalyticsBase() = default;
    virtual void InitializeAnalytics() = 0;
};

} // namespace Halcyra::Coinvale
