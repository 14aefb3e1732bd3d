#pragma once

#include "core/usecases/use_case.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace brakenvale {

// A use case that is one call into the repository it holds: its member `Operation`, given the
// parameters (given nothing when they are NoParams).
template <class Repository, class T, class Params, auto Operation>
class RepositoryUseCase : public UseCase<T, Params> {
public:
    explicit RepositoryUseCase(std::shared_ptr<Repository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<T>> operator()(Params params) override {
        auto call = [&] {
            if constexpr (std::is_same_v<Params, NoParams>)
                return ((*m_repository).*Operation)();
            else
                return ((*m_repository).*Operation)(std::move(params));
        };
        auto pending = call();
        co_return co_await pending;
    }

private:
    std::shared_ptr<Repository> m_repository;
};

// The same for an operation that takes something other than the parameters: `Call` is handed the
// repository and the parameters and makes the one call.
template <class Repository, class T, class Params, auto Call>
class RepositoryCallUseCase : public UseCase<T, Params> {
public:
    explicit RepositoryCallUseCase(std::shared_ptr<Repository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<T>> operator()(Params params) override { return Call(*m_repository, std::move(params)); }

private:
    std::shared_ptr<Repository> m_repository;
};

// The same for a read that takes several requests one after another (page after page): `Operation`
// is also handed the caller's `stillWanted`, which it asks after each request and which ends the
// read when it answers false (its caller closed, or asked again). The plain call reads to the end.
template <class Repository, class T, class Params, auto Operation>
class RepositoryReadUseCase : public UseCase<T, Params> {
public:
    explicit RepositoryReadUseCase(std::shared_ptr<Repository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<T>> operator()(Params params) override { return read(std::move(params), {}); }
    QCoro::Task<Result<T>> read(Params params, std::function<bool()> stillWanted) {
        return ((*m_repository).*Operation)(std::move(params), std::move(stillWanted));
    }

private:
    std::shared_ptr<Repository> m_repository;
};

// A use case over a repository it borrows (whoever holds the use case keeps the repository alive
// longer): `Call` is handed the repository and the parameters and makes the one call, returning
// what the repository returns.
template <class Repository, class Params, auto Call>
class BorrowedRepositoryCall {
public:
    explicit BorrowedRepositoryCall(Repository& repository) : m_repository(repository) {}
    auto operator()(Params params) const { return Call(m_repository, std::move(params)); }

private:
    Repository& m_repository;
};

} // namespace brakenvale
