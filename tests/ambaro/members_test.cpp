// SPDX-License-Identifier: Apache-2.0
#include "ambaro/members.h"
#include "controlfixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace ambaro::test {
namespace {

using Members = ControlFixture;

// Every operation of the table reaches a handler that takes its arguments
// and answers without a logic error of its own. Numbers stand in for
// every argument, so an operation that takes a text or a buffer may still
// refuse them with DispatchError.
TEST_F(Members, EveryOperationOfTheTableIsDispatched)
{
    create();
    for (const Member &member : kMembers) {
        if (member.kind != Member::Kind::Operation)
            continue;
        // The argument count comes from the table, so an entry that disagrees with its handler
        // shows up here.
        const std::vector<Variant> args(member.arguments, Variant{std::int16_t{1}});
        // A DispatchError is an accepted answer. Another std::logic_error is recorded under the
        // member's name and the loop goes on, so one run lists every such member. An exception of
        // any other type ends the test.
        try {
            control->invoke(member.dispid, args);
        } catch (const DispatchError &) {
        } catch (const std::logic_error &error) {
            ADD_FAILURE() << member.name << ": " << error.what();
        }
    }
}

TEST_F(Members, EveryPropertyOfTheTableCanBeRead)
{
    create();
    for (const Member &member : kMembers) {
        if (member.kind != Member::Kind::Property)
            continue;
        const Variant value = control->getProperty(member.dispid);
        // The table's integer flag decides which alternative the value must hold: a 16-bit integer
        // or a UTF-16 text, with no conversion between them.
        if (member.integer)
            EXPECT_TRUE(std::holds_alternative<std::int16_t>(value)) << member.name;
        else
            EXPECT_TRUE(std::holds_alternative<std::u16string>(value)) << member.name;
    }
}

TEST_F(Members, NoOtherIdIsAnOperationOrAProperty)
{
    create();
    // These ids are known ones, but of another kind: being a member is not enough, the id has to
    // suit the call made with it.
    EXPECT_THROW(control->invoke(dispid::BoardCount, {}), DispatchError);
    EXPECT_THROW(control->invoke(dispid::OnE1Alarm, {}), DispatchError);
    EXPECT_THROW(control->getProperty(dispid::CreateLogger), DispatchError);
    EXPECT_THROW(control->getProperty(dispid::OnLoggerEvent), DispatchError);
}

TEST(MemberTable, FindsMembersByIdAndByKindAndName)
{
    const Member *logger = findMember(dispid::CreateLogger);
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->name, "CreateLogger");
    EXPECT_EQ(logger->arguments, 2u);
    // Pointers are compared, so both lookups must return the same entry of the table and not an
    // equal copy.
    EXPECT_EQ(findMember(Member::Kind::Operation, "CreateLogger"), logger);
    EXPECT_EQ(findMember(Member::Kind::Property, "CreateLogger"), nullptr);
    EXPECT_EQ(findMember(0), nullptr);

    const Member *alarm = findMember(Member::Kind::Event, "OnE1Alarm");
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->dispid, dispid::OnE1Alarm);
    EXPECT_EQ(alarm->arguments, 4u);
    std::vector<std::string> names;
    // The argument count bounds the loop: it says how many entries of the parameters may be read.
    for (std::size_t i = 0; i < alarm->arguments; ++i)
        names.emplace_back(alarm->parameters[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"Card", "E1Id", "AlarmCode", "AlarmData"}));

    const Member *callerId = findMember(dispid::OnCallerID);
    ASSERT_NE(callerId, nullptr);
    // The flag is kept per parameter: this event carries a number first and a text second.
    EXPECT_FALSE(callerId->parameters[0].text);
    EXPECT_TRUE(callerId->parameters[1].text);
}

} // namespace
} // namespace ambaro::test
