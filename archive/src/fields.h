// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <optional>

namespace archive {

// A column that may be NULL. (libpqxx 6 cannot read std::optional itself.)
template <typename T> std::optional<T> optionalField(const pqxx::field &field)
{
    return field.is_null() ? std::nullopt : std::optional<T>(field.as<T>());
}

} // namespace archive
