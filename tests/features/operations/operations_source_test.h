#pragma once

#include "tests/core/request/request_test_support.h"

#include <memory>

namespace brakenvale::operations {

// A request layer over the sandbox, signed in as its administrator, and the data source under
// test made over that layer.
template <class Source>
class OperationsSourceTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        source = std::make_shared<Source>(layer().apiType(), layer().api());
    }

    std::shared_ptr<Source> source;
};

} // namespace brakenvale::operations
