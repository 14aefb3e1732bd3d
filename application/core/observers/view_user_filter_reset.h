#pragma once

namespace brakenvale {

// The shared user filter of the book screens, as navigation needs it: a new screen starts
// with no user selected. Implemented by the owner of the filter; absent means nothing to reset.
class ViewUserFilterReset {
public:
    virtual ~ViewUserFilterReset() = default;
    virtual void resetViewUserFilterForNewScreen() = 0;
};

} // namespace brakenvale
