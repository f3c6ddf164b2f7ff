// GoogleTest's name generator for the tables of TEST_P cases: each row is
// named by its `name` field, and a row of several parameters (a tuple, from
// ::testing::Combine) by their names joined with '_'.
//
//   INSTANTIATE_TEST_SUITE_P(Table, Narrow, ::testing::ValuesIn(kNarrowCases), RowName());
#pragma once

#include <string>
#include <tuple>

#include <gtest/gtest.h>

struct RowName {
    template <typename Row> static std::string of(const Row& row) { return std::string(row.name); }
    template <typename... Rows> static std::string of(const std::tuple<Rows...>& rows) {
        return std::apply(
            [](const auto& first, const auto&... rest) {
                std::string name = of(first);
                ((name += '_', name += of(rest)), ...);
                return name;
            },
            rows);
    }

    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return of(info.param);
    }
};
