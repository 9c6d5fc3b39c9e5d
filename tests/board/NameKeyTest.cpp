// Names that belong to their keys: look-alike names are one name, the first
// key uploaded under it holds it, banned names and addresses are refused,
// and the stores keep all of it the same way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "BoardTestSupport.h"
#include "board/AddressBlock.h"
#include "board/PlayerName.h"

namespace {

using nlohmann::json;

// Checks who may use a name on three levels: the plain functions that fold names and addresses,
// the store's claims, bans and renames run on both databases, and uploads sent over HTTP to a
// running board. The levels meet in the skeleton: the board tests ban and claim under
// NameSkeleton's result, while entries keep the name as it was typed. The store tests pass
// ready-made skeletons and key hashes, so they depend on neither the folding nor the key format.
// UploadWithKey and ReasonOf carry the HTTP tests, which read the status first and then the reason
// in the JSON body.
const std::string kKeyA(64, 'a');
// Both keys are 64 lower-case hex digits, so an upload with either one is judged by who holds the
// name, not by the key's form.
const std::string kKeyB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Skeletons are compared with each other and not with fixed text, so the folding may change its
// spelling as long as the same pairs still meet or stay apart.
TEST(NameSkeleton, LookAlikesAreOneNameAndOthersStayApart) {
    struct Pair {
        const char* a;
        const char* b;
        bool same;
    };
    // clang-format off
    const Pair pairs[] = {
        {"Nel", "nel", true},
        {"Nel", "ＮＥＬ", true},              // full width
        {"Nel", "N\u0435l", true},            // Cyrillic е
        {"Nel", "Nel ", true},
        {"Nel", "\u00a0 Nel\u3000", true},    // no-break and ideographic spaces
        {"Nel", "N\u00adel", true},           // soft hyphen
        {"Nel", "Ne\u034fl", true},           // combining grapheme joiner
        {"m", "rn", true},                    // a confusable pair of UTS #39
        {"ゼルム", "ｾﾞﾙﾑ", true},             // half-width kana
        {"Big Nel", "Big  Nel", true},
        {"Nel", "Ned", false},
        {"Nel", "Nél", false},                // one accent is a name of its own
        {"ガンマ", "カンマ", false},          // the voiced mark counts
        {"Big Nel", "BigNel", false},
    };
    // clang-format on
    for (const Pair& p : pairs) {
        const std::string a = NameSkeleton(p.a), b = NameSkeleton(p.b);
        // Without this, two names that both folded to nothing would pass as look-alikes.
        EXPECT_FALSE(a.empty()) << p.a;
        EXPECT_EQ(a == b, p.same) << p.a << " / " << p.b << ": " << a << " / " << b;
    }
}

TEST(NameSkeleton, NothingVisibleOrMarksPiledUpIsNoName) {
    // Blanks, fillers and a lone soft hyphen: the skeleton is empty, and the problem text must say
    // so instead of letting the empty string through as a name.
    for (const char* name : {" ", "   ", "\u00a0", "\u3164", "\u2800", "\u115f\u1160", "\u3000\u2800 ", "\u00ad"}) {
        EXPECT_EQ(NameSkeleton(name), "") << name;
        EXPECT_NE(NameSkeletonProblem(name, NameSkeleton(name)), "") << name;
    }
    // Six marks on one letter. The name has visible letters, so here the refusal has to come from
    // the pile of marks.
    const std::string piled = "Ne\u0301\u0302\u0303\u0304\u0305\u0306l";
    EXPECT_NE(NameSkeletonProblem(piled, NameSkeleton(piled)), "");
    // Real spellings that stack two marks, such as the Vietnamese e with circumflex and dot below
    // or the Thai vowel with its tone mark, must stay allowed.
    for (const char* fine : {"Nel", "Nél", "Vi\u1ec7t", "ที่", "ゼルム"})
        EXPECT_EQ(NameSkeletonProblem(fine, NameSkeleton(fine)), "") << fine;
}

// An IPv6 address is cut to its first four groups, so 2001:db8:1:2::99 and any other host of that
// /64 share one block. An IPv4-mapped address comes out as plain IPv4, a /64 block comes back
// unchanged, and other prefix lengths or malformed text give an empty string.
TEST(AddressBlock, IPv4AloneAndIPv6ByItsSlash64) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2::99", "2001:db8:1:2::/64"},
        {"2001:0db8:0001:0002:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::/64", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"2001:db8:1:2::/48", ""},
        {"192.0.2.7/64", ""},
        {"192.0.2.256", ""},
        {"", ""},
        {"board.example.org", ""},
    };
    // clang-format on
    for (const auto& [in, out] : cases) EXPECT_EQ(AddressBlock(in), out) << in;
}

// A suite name of its own over StoreTest, which the instantiation below needs to run these tests
// once for each database.
class NameStoreTest : public StoreTest {};

using Claim = BoardStore::NameClaim;

TEST_P(NameStoreTest, TheFirstKeyHoldsANameUntilItIsResetAndABanHoldsAgainstEveryKey) {
    EXPECT_EQ(store->ClaimName("nel", ""), Claim::Free);  // an old game claims nothing
    // The first claim with a key takes the name; repeating it with the same key is still Owner, so
    // a player can upload again and again.
    EXPECT_EQ(store->ClaimName("nel", "hash-a"), Claim::Owner);
    EXPECT_EQ(store->ClaimName("nel", "hash-a"), Claim::Owner);
    EXPECT_EQ(store->ClaimName("nel", "hash-b"), Claim::Taken);
    EXPECT_EQ(store->ClaimName("nel", ""), Claim::Taken);
    // The result tells whether there was anything to free, hence false the second time.
    EXPECT_TRUE(store->ResetName("nel"));
    EXPECT_FALSE(store->ResetName("nel"));
    EXPECT_EQ(store->ClaimName("nel", "hash-b"), Claim::Owner);

    // The name is held by hash-b at this point, and the loop shows that the ban outranks even the
    // holder's key.
    store->BanName("nel");
    store->BanName("orka");  // held by no key yet
    for (const char* key : {"", "hash-a", "hash-b"}) {
        EXPECT_EQ(store->ClaimName("nel", key), Claim::Banned) << key;
        EXPECT_EQ(store->ClaimName("orka", key), Claim::Banned) << key;
    }
    EXPECT_TRUE(store->ResetName("orka"));  // frees it from the ban too
    // Makes hash-a the holder of orka, which the renames below start from.
    EXPECT_EQ(store->ClaimName("orka", "hash-a"), Claim::Owner);

    // A rename takes the key along, and never onto a name another key holds.
    EXPECT_FALSE(store->MoveName("orka", "nel"));
    // The refused move just before must have left orka in place, or this one would have nothing to
    // move.
    EXPECT_TRUE(store->MoveName("orka", "orka2"));
    EXPECT_EQ(store->ClaimName("orka2", "hash-a"), Claim::Owner);
    // The old name is free again after the move, so a different key can take it.
    EXPECT_EQ(store->ClaimName("orka", "hash-b"), Claim::Owner);
}

TEST_P(NameStoreTest, EntriesAreRenamedAndRemovedByTheirNames) {
    // Gives the entries scores 100 to 103 and digests d0 to d3, so the four are distinct games and
    // the last Nel is the best of the Nel group.
    int n = 0;
    for (const char* name : {"Nel", "nel ", "Orka", "Nel"}) {
        BoardEntry e;
        e.name = name;
        e.score = 100 + n;
        e.digest = "d" + std::to_string(n++);
        ASSERT_EQ(store->Add(e, std::vector<uint8_t>(10, 1)), BoardStore::AddResult::Added);
    }
    // Each spelling appears once, in byte order: capitals sort before small letters, so "nel "
    // comes after Orka. A database sorting by locale would break this.
    EXPECT_EQ(store->EntryNames(), (std::vector<std::string>{"Nel", "Orka", "nel "}));
    // Counts entries, not names: two under Nel and one under "nel ".
    EXPECT_EQ(store->RenameEntries({"Nel", "nel "}, "Nelly"), 3);
    // The three are one player now, placed by their best game.
    const ScorePage renamed = store->List({100, 0, "", {}});
    EXPECT_EQ(renamed.total, 2);
    ASSERT_EQ(renamed.entries.size(), 2u);
    EXPECT_EQ(renamed.entries[0].name, "Nelly");
    // The best of 100, 101 and 103; Orka's 102 comes second.
    EXPECT_EQ(renamed.entries[0].score, 103);
    // All three games go, including the two that the listing hid behind the best one.
    EXPECT_EQ(store->RemoveEntriesNamed({"Nelly"}), 3);
    EXPECT_EQ(store->RemoveEntriesNamed({"Nelly"}), 0);
    const ScorePage left = store->List({100, 0, "", {}});
    ASSERT_EQ(left.entries.size(), 1u);
    EXPECT_EQ(left.entries[0].name, "Orka");

    store->BanAddress("2001:db8:1:2::/64");
    store->BanAddress("2001:db8:1:2::/64");  // twice is once
    EXPECT_TRUE(store->AddressBanned("2001:db8:1:2::/64"));
    // The neighbouring /64 differs in its fourth group and stays unbanned.
    EXPECT_FALSE(store->AddressBanned("2001:db8:1:3::/64"));
}

// The generator puts the database's name in the test's name, so a failure shows which store it
// came from.
INSTANTIATE_TEST_SUITE_P(Stores, NameStoreTest, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// An empty authorization sends no header at all, which is how an old game uploads. The name is
// query-encoded so that blanks and non-ASCII letters reach the board intact. The result is false
// when no answer came, so callers assert it before reading the response.
httplib::Result UploadWithKey(TestBoard& board, const std::vector<uint8_t>& file, const std::string& name,
                              const std::string& authorization) {
    httplib::Headers headers;
    if (!authorization.empty()) headers.emplace("Authorization", authorization);
    return board.client->Post(("/api/v1/replays?name=" + httplib::detail::encode_query_param(name)).c_str(), headers,
                              std::string(file.begin(), file.end()), "application/octet-stream");
}

// Parsing with exceptions off turns a body that is not JSON into a discarded value, so it gives ""
// just like an answer without a reason. The result must hold a response.
std::string ReasonOf(const httplib::Result& res) {
    const json body = json::parse(res->body, nullptr, false);
    return body.is_object() && body.contains("reason") ? body["reason"].get<std::string>() : "";
}

TEST(BoardNames, LookAlikesOfAHeldNameAreRefusedAndInvisibleNamesAreNoNames) {
    TestBoard board;
    const std::vector<uint8_t> file = FixtureBytes("bot-greedy-12-60turns.rpy");
    // Makes kKeyA the holder of Nel, which the cases below rely on. A new game answers 201; the
    // same file sent again by its holder answers 200.
    const httplib::Result first = UploadWithKey(board, file, "Nel", "Bearer " + kKeyA);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201) << first->body;

    struct Case {
        const char* what;
        std::string name;
        std::string authorization;
        int status;
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {"the same name, the same key", "Nel", "Bearer " + kKeyA, 200, ""},
        {"a look-alike, the same key", "ＮＥＬ ", "bearer " + kKeyA, 200, ""},
        {"the same name, another key", "Nel", "Bearer " + kKeyB, 403, "name-taken"},
        {"a space after", "Nel ", "Bearer " + kKeyB, 403, "name-taken"},
        {"a space before", " Nel", "Bearer " + kKeyB, 403, "name-taken"},
        {"a Cyrillic е", "N\u0435l", "Bearer " + kKeyB, 403, "name-taken"},
        {"no key, as an old game", "Nel", "", 403, "key-required"},
        {"U+3164 alone", "\u3164", "Bearer " + kKeyB, 400, "name-invalid"},
        {"U+00A0 alone", "\u00a0", "Bearer " + kKeyB, 400, "name-invalid"},
        {"U+2800 alone", "\u2800", "Bearer " + kKeyB, 400, "name-invalid"},
        {"marks piled on the e", "Ne\u0300\u0301\u0302\u0303\u0304\u0306\u0307\u0308l", "Bearer " + kKeyB, 400,
         "name-invalid"},
        {"a key too short", "Orka", "Bearer 0123456789abcdef", 400, "key-invalid"},
        {"a key of another scheme", "Orka", "Basic " + kKeyB, 400, "key-invalid"},
        {"a key with a blank in it", "Orka", "Bearer " + kKeyB.substr(0, 40) + " " + kKeyB.substr(41), 400,
         "key-invalid"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The same replay goes up each time, so name and key alone decide the answer. In the last
        // case the blank replaces one digit, keeping the key 64 characters long, so its content is
        // at fault and not its length.
        const httplib::Result res = UploadWithKey(board, file, c.name, c.authorization);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        EXPECT_EQ(ReasonOf(res), c.reason) << c.what;
    }
    // An old game's upload under a name no key holds is taken, and claims nothing.
    const std::vector<uint8_t> other = FixtureBytes("bot-greedy-11.rpy");
    // Needs a replay the board does not have yet, or the answer would not be 201.
    const httplib::Result keyless = UploadWithKey(board, other, "Orka", "");
    ASSERT_TRUE(keyless);
    EXPECT_EQ(keyless->status, 201) << keyless->body;
    // Asked of the store directly, where any string serves as a key hash. Had the keyless upload
    // claimed the name, this would be Taken.
    EXPECT_EQ(board.store->ClaimName(NameSkeleton("Orka"), "x"), BoardStore::NameClaim::Owner);
    // Nel and Orka; the refused cases added no player.
    EXPECT_EQ(board.store->List({100, 0, "", {}}).total, 2);
}

TEST(BoardNames, BannedNamesAndAddressesAreRefused) {
    TestBoard board;
    const std::vector<uint8_t> file = FixtureBytes("bot-greedy-12-60turns.rpy");
    // Banned under the skeleton, so the upload as "nel" below is caught although the ban was made
    // from "Nel".
    board.store->BanName(NameSkeleton("Nel"));
    httplib::Result res = UploadWithKey(board, file, "nel", "Bearer " + kKeyA);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(ReasonOf(res), "name-banned");

    // The test's client connects over loopback, so this bans its own address. Orka is neither
    // banned nor held, which leaves the address as the reason for the refusal.
    board.store->BanAddress(AddressBlock("127.0.0.1"));
    res = UploadWithKey(board, file, "Orka", "Bearer " + kKeyA);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(ReasonOf(res), "address-banned");
    EXPECT_EQ(board.store->List({100, 0, "", {}}).total, 0);
}

}  // namespace
