// The application's title, which captions error boxes: the executable's file
// name without its directory, cut at its first dot, the first character kept
// and the rest lower-cased, at most 63 characters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/qt/application.h"

namespace {

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class ApplicationTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, FollowsTheFileName) {
    EXPECT_EQ(platform::applicationTitleOf(QString::fromUtf8(GetParam().path)).toStdString(),
              GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    TitleRule, ApplicationTitle,
    ::testing::Values(
        TitleCase{"program_itself", "/usr/bin/Veltrano", "Veltrano"},
        TitleCase{"rest_lower_cased_and_cut_at_dot", "/opt/VELTRANO.EXE", "Veltrano"},
        TitleCase{"first_character_unchanged", "veltrano", "veltrano"},
        TitleCase{"first_dot_of_the_file_name_only", "/a.b/Pay.roll.bin", "Pay"},
        TitleCase{"beyond_ascii", "/x/ÄRGER", "Ärger"},
        TitleCase{"name_starting_with_a_dot_is_empty", "/x/.hidden", ""},
        TitleCase{"no_path", "", ""},
        // A 70-character file name: the title keeps its first 63 characters.
        TitleCase{"cut_at_63_characters",
                  "/opt/Veltrano-012345678901234567890123456789012345678901234567890123456789X",
                  "Veltrano-012345678901234567890123456789012345678901234567890123"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
