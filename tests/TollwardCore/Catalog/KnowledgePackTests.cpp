/*
 * Pins the built-in knowledge pack down entry by entry. catalogTable lists every key with its
 * category, advice and vendor, and the two key sets name which entries are reviewed and which
 * carry a limit note. The tests compare the pack with these tables in both directions, check
 * counts over the whole catalog, match a set of given texts byte for byte, and enforce length and
 * typography rules measured in code points through the local UTF-8 decoder codePoints. Any change
 * to the pack's content needs the matching change here.
 */
#include "TollwardCore/Catalog/KnowledgePack.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <vector>

namespace tollward {
namespace {

using Category = AppExplanation::Category;
using LimitAdvice = AppExplanation::LimitAdvice;
using Confidence = AppExplanation::Confidence;

// One block of the catalog: all keys that share a category and a piece of advice, each paired with
// its vendor.
struct CatalogRow {
    Category category;
    LimitAdvice advice;
    std::vector<std::pair<std::string, std::string>> keysAndVendors;
};

// The catalog by category and advice: every key with its vendor.
const std::vector<CatalogRow>& catalogTable() {
    // Built once on the first call and returned by reference. The row sizes sum to 149; for
    // example, the three developer-tool rows hold 32, 7 and 5 keys, which gives the 44 expected
    // below.
    static const std::vector<CatalogRow> table{
        {Category::browser,
         LimitAdvice::caution,
         {{"Arc", "The Browser Company"},
          {"Brave Browser", "Brave"},
          {"com.apple.WebKit.Networking", "Apple"},
          {"Firefox", "Mozilla"},
          {"Google Chrome", "Google"},
          {"Microsoft Edge", "Microsoft"},
          {"Safari", "Apple"}}},
        {Category::messaging,
         LimitAdvice::caution,
         {{"DingTalk", "Alibaba"},
          {"Discord", "Discord"},
          {"FaceTime", "Apple"},
          {"Feishu", "ByteDance"},
          {"Lark", "ByteDance"},
          {"Messages", "Apple"},
          {"Microsoft Teams", "Microsoft"},
          {"QQ", "Tencent"},
          {"Signal", "Signal Foundation"},
          {"Slack", "Salesforce"},
          {"Telegram", "Telegram"},
          {"WeChat", "Tencent"},
          {"WhatsApp", "Meta"},
          {"zoom.us", "Zoom"}}},
        {Category::messaging, LimitAdvice::avoid, {{"imagent", "Apple"}}},
        {Category::media,
         LimitAdvice::safe,
         {{"itunescloudd", "Apple"},
          {"Music", "Apple"},
          {"NeteaseMusic", "NetEase"},
          {"News", "Apple"},
          {"Podcasts", "Apple"},
          {"QQMusic", "Tencent"},
          {"Spotify", "Spotify"},
          {"TV", "Apple"},
          {"VLC", "VideoLAN"},
          {"yt-dlp", "yt-dlp project"}}},
        {Category::media, LimitAdvice::caution, {{"Photos", "Apple"}}},
        {Category::cloudSync, LimitAdvice::safe, {{"BaiduNetdisk", "Baidu"}}},
        {Category::cloudSync,
         LimitAdvice::caution,
         {{"bird", "Apple"},
          {"cloudd", "Apple"},
          {"cloudphotod", "Apple"},
          {"Dropbox", "Dropbox"},
          {"fileproviderd", "Apple"},
          {"Google Drive", "Google"},
          {"OneDrive", "Microsoft"},
          {"photolibraryd", "Apple"},
          {"syncthing", "Syncthing Foundation"}}},
        {Category::updater,
         LimitAdvice::safe,
         {{"Adobe Desktop Service", "Adobe"},
          {"App Store", "Apple"},
          {"appstoreagent", "Apple"},
          {"Creative Cloud", "Adobe"},
          {"JetBrains Toolbox", "JetBrains"},
          {"Microsoft AutoUpdate", "Microsoft"},
          {"softwareupdated", "Apple"},
          {"storedownloadd", "Apple"}}},
        {Category::updater, LimitAdvice::caution, {{"GoogleUpdater", "Google"}}},
        {Category::devTool,
         LimitAdvice::safe,
         {{"Android Studio", "Google"},
          {"aria2c", "aria2"},
          {"aws", "Amazon"},
          {"brew", "Homebrew"},
          {"bun", "Oven"},
          {"cargo", "Rust Foundation"},
          {"com.docker.backend", "Docker"},
          {"dart", "Google"},
          {"Docker", "Docker"},
          {"Docker Desktop", "Docker"},
          {"flutter", "Google"},
          {"gcloud", "Google"},
          {"gem", "Ruby community"},
          {"gh", "GitHub"},
          {"git", "Git project"},
          {"git-remote-https", "Git project"},
          {"go", "Google"},
          {"gradle", "Gradle"},
          {"kubectl", "CNCF"},
          {"mvn", "Apache"},
          {"npm", "npm/GitHub"},
          {"OrbStack", "OrbStack"},
          {"pip3", "PyPA"},
          {"pnpm", "pnpm"},
          {"pod", "CocoaPods"},
          {"rustup", "Rust Foundation"},
          {"Simulator", "Apple"},
          {"uv", "Astral"},
          {"wget", "GNU"},
          {"Xcode", "Apple"},
          {"xcodebuild", "Apple"},
          {"yarn", "Yarn"}}},
        {Category::devTool,
         LimitAdvice::caution,
         {{"curl", "curl project"},
          {"fastlane", "Google"},
          {"java", "Oracle/OpenJDK"},
          {"node", "OpenJS Foundation"},
          {"python3", "Python Software Foundation"},
          {"rsync", "rsync project"},
          {"Visual Studio Code", "Microsoft"}}},
        {Category::devTool,
         LimitAdvice::avoid,
         {{"iTerm2", "iTerm2"},
          {"screen", "GNU"},
          {"ssh", "OpenSSH"},
          {"Terminal", "Apple"},
          {"tmux", "tmux project"}}},
        {Category::system,
         LimitAdvice::safe,
         {{"assistantd", "Apple"},
          {"geod", "Apple"},
          {"mobileassetd", "Apple"},
          {"netbiosd", "Apple"},
          {"parsecd", "Apple"},
          {"rapportd", "Apple"},
          {"rtcreportingd", "Apple"},
          {"ScreenTimeAgent", "Apple"},
          {"sharingd", "Apple"},
          {"suggestd", "Apple"},
          {"syncdefaultsd", "Apple"}}},
        {Category::system,
         LimitAdvice::caution,
         {{"ciphermld", "Apple"}, {"dataaccessd", "Apple"}, {"nsurlsessiond", "Apple"}}},
        {Category::system,
         LimitAdvice::avoid,
         {{"apsd", "Apple"},
          {"identityservicesd", "Apple"},
          {"mDNSResponder", "Apple"},
          {"sshd", "OpenSSH"},
          {"syspolicyd", "Apple"},
          {"timed", "Apple"},
          {"Tollward", "Velnor"},
          {"Tollward Pro", "Velnor"}}},
        {Category::security,
         LimitAdvice::avoid,
         {{"1Password", "1Password"},
          {"com.apple.Safari.SafeBrowsing.Service", "Apple"},
          {"trustd", "Apple"},
          {"XProtectRemediator", "Apple"}}},
        {Category::vpnProxy,
         LimitAdvice::caution,
         {{"Clash Verge", "open source"},
          {"ClashX", "open source"},
          {"Surge", "Surge Networks"},
          {"Tailscale", "Tailscale"},
          {"WireGuard", "WireGuard"}}},
        {Category::game,
         LimitAdvice::safe,
         {{"Battle.net", "Blizzard"},
          {"Epic Games Launcher", "Epic Games"},
          {"gamed", "Apple"},
          {"Steam", "Valve"}}},
        {Category::productivity,
         LimitAdvice::safe,
         {{"Linear", "Linear"},
          {"Notes", "Apple"},
          {"Obsidian", "Obsidian"},
          {"Raycast", "Raycast"},
          {"remindd", "Apple"},
          {"Weather", "Apple"}}},
        {Category::productivity,
         LimitAdvice::caution,
         {{"CalendarAgent", "Apple"},
          {"Figma", "Figma"},
          {"Mail", "Apple"},
          {"Maps", "Apple"},
          {"Microsoft Outlook", "Microsoft"},
          {"Notion", "Notion"}}},
        {Category::ai, LimitAdvice::safe, {{"ollama", "Ollama"}}},
        {Category::ai,
         LimitAdvice::caution,
         {{"ChatGPT", "OpenAI"}, {"Claude", "Anthropic"}, {"Cursor", "Anysphere"}}},
        {Category::ai, LimitAdvice::avoid, {{"claude", "Anthropic"}, {"codex", "OpenAI"}}},
    };
    return table;
}

// Keys whose confidence must be reviewed; every other key must be generated. As a std::set it is
// sorted by bytes, so the order of the literals does not matter.
const std::set<std::string> reviewedKeys{
    "apsd",        "ciphermld",     "claude",
    "cloudd",      "codex",         "com.apple.Safari.SafeBrowsing.Service",
    "dataaccessd", "Google Chrome", "GoogleUpdater",
    "iTerm2",      "mDNSResponder", "rtcreportingd",
    "screen",      "ssh",           "sshd",
    "syspolicyd",  "Terminal",      "tmux",
    "Tollward",    "Tollward Pro",
};

// The 50 keys that must carry a limit note, and the only ones that may.
const std::set<std::string> keysWithNotes{
    "1Password",
    "apsd",
    "bird",
    "brew",
    "CalendarAgent",
    "Clash Verge",
    "ClashX",
    "claude",
    "cloudd",
    "cloudphotod",
    "codex",
    "com.apple.Safari.SafeBrowsing.Service",
    "com.apple.WebKit.Networking",
    "curl",
    "dataaccessd",
    "Docker",
    "Dropbox",
    "FaceTime",
    "fastlane",
    "Google Chrome",
    "GoogleUpdater",
    "imagent",
    "iTerm2",
    "Mail",
    "mDNSResponder",
    "Microsoft AutoUpdate",
    "mobileassetd",
    "node",
    "nsurlsessiond",
    "ollama",
    "Slack",
    "softwareupdated",
    "ssh",
    "Steam",
    "storedownloadd",
    "Surge",
    "syncthing",
    "syspolicyd",
    "Tailscale",
    "Telegram",
    "Terminal",
    "timed",
    "tmux",
    "Tollward",
    "Tollward Pro",
    "trustd",
    "WeChat",
    "WireGuard",
    "Xcode",
    "zoom.us",
};

// Expected texts for one key; a nullopt limitNote requires the entry to have no note.
struct GivenTexts {
    std::string key;
    std::string whatItIs;
    std::string whyTraffic;
    std::optional<std::string> limitNote;
};

// Decodes UTF-8 by the length the lead byte gives, without validating the continuation bytes. For
// example, the bytes C3 A9 give length 2 and a start value of 0xC3 & 0x1F = 0x03, then (0x03 << 6)
// | 0x29 = 0xE9.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // A sequence cut short by the end of the text stops early, and the i += length below then
        // moves i past the end, which ends the outer loop.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

// True when any code point lies in the CJK Unified Ideographs block.
bool hasChineseCharacters(const std::string& text) {
    for (const char32_t c : codePoints(text)) {
        if (c >= 0x4E00 && c <= 0x9FFF) {
            return true;
        }
    }
    return false;
}

TEST(KnowledgePackTests, HoldsExactlyTheListedKeysVendorsCategoriesAndAdvice) {
    const auto& entries = KnowledgePack::entries();
    // The number of table keys visited, compared below with both the expected total and the size
    // of the pack.
    std::size_t listed = 0;
    for (const auto& row : catalogTable()) {
        for (const auto& [key, vendor] : row.keysAndVendors) {
            ++listed;
            const auto found = entries.find(key);
            ASSERT_NE(found, entries.end()) << key;
            EXPECT_EQ(found->second.category, row.category) << key;
            EXPECT_EQ(found->second.limitAdvice, row.advice) << key;
            EXPECT_EQ(found->second.vendor, vendor) << key;
            EXPECT_EQ(found->second.source, AppExplanation::Source::pack) << key;
            // Confidence follows membership in reviewedKeys alone, and every table entry must have
            // source pack.
            EXPECT_EQ(found->second.confidence,
                      reviewedKeys.count(key) ? Confidence::reviewed : Confidence::generated)
                << key;
            // Note presence is compared with membership, so a listed key without a note fails, and
            // so does a note on an unlisted key.
            EXPECT_EQ(found->second.limitNote.has_value(), keysWithNotes.count(key) == 1) << key;
        }
    }
    // Both counts being 149, with every lookup above succeeding, mean the pack and the table hold
    // exactly the same keys.
    EXPECT_EQ(listed, 149u);
    EXPECT_EQ(entries.size(), 149u);
    // Two calls return the same object, so entries() hands out one shared map rather than building
    // a new one each time.
    EXPECT_EQ(&entries, &KnowledgePack::entries());
}

TEST(KnowledgePackTests, CountsOverTheWholeCatalog) {
    std::map<Category, int> categories;
    std::map<LimitAdvice, int> advice;
    std::set<std::string> vendors;
    std::set<std::string> reviewed;
    std::set<std::string> noted;
    // Tallies taken from the pack itself. The expected numbers are row sums of catalogTable; for
    // example, safe is 10+1+8+32+11+4+6+1 = 73.
    for (const auto& [key, entry] : KnowledgePack::entries()) {
        ++categories[entry.category];
        ++advice[entry.limitAdvice];
        // Every entry must name a vendor. The 70 below counts distinct vendor texts, so keys
        // sharing a vendor count once.
        ASSERT_TRUE(entry.vendor.has_value()) << key;
        vendors.insert(*entry.vendor);
        if (entry.confidence == Confidence::reviewed) {
            reviewed.insert(key);
        }
        if (entry.limitNote) {
            noted.insert(key);
        }
    }
    // No entry may fall in the other category, because an extra key in the tallied map would make
    // the two maps differ.
    const std::map<Category, int> expectedCategories{
        {Category::devTool, 44},      {Category::system, 22},  {Category::messaging, 15},
        {Category::productivity, 12}, {Category::media, 11},   {Category::cloudSync, 10},
        {Category::updater, 9},       {Category::browser, 7},  {Category::ai, 6},
        {Category::vpnProxy, 5},      {Category::security, 4}, {Category::game, 4},
    };
    EXPECT_EQ(categories, expectedCategories);
    const std::map<LimitAdvice, int> expectedAdvice{
        {LimitAdvice::safe, 73}, {LimitAdvice::caution, 56}, {LimitAdvice::avoid, 20}};
    EXPECT_EQ(advice, expectedAdvice);
    EXPECT_EQ(vendors.size(), 70u);
    // Set equality checks both directions: no reviewed or noted key beyond the lists, and none
    // missing.
    EXPECT_EQ(reviewed, reviewedKeys);
    EXPECT_EQ(noted, keysWithNotes);
}

TEST(KnowledgePackTests, GivenTextsAreUsedExactly) {
    // The two self entries share these three texts exactly.
    const std::string selfWhat = "This app — the hotspot data tollward you are using right now.";
    const std::string selfWhy =
        "Almost none. Its only network call is the optional daily update check you can turn on or "
        "off in the panel.";
    const std::string selfNote = "It watches traffic; it barely creates any.";
    const std::vector<GivenTexts> given{
        {"Tollward", selfWhat, selfWhy, selfNote},
        {"Tollward Pro", selfWhat, selfWhy, selfNote},
        {"claude", "Claude Code, Anthropic's CLI coding agent.",
         "Streams model requests/responses while working; downloads happen in child processes it "
         "spawns.",
         "Protected by default: freezing it kills the agent session driving your work."},
        {"Claude", "Claude desktop app (Anthropic's AI assistant).",
         "Chat streaming and file uploads; a normal GUI app, unlike the protected claude CLI.",
         std::nullopt},
        {"Terminal", "Apple's terminal app — a shell session, not a downloader.",
         "Traffic comes from commands you run inside it; the commands appear as their own "
         "processes.",
         "Protected by default: freezing a session kills your own work."},
        {"apsd",
         "Apple Push Notification daemon — the single pipe all push notifications arrive through.",
         "Keeps one persistent connection to Apple; heartbeat traffic is tiny (KBs).",
         "Freezing it stops iMessage, FaceTime and all push notifications."},
        {"Google Chrome",
         "Google's web browser (all its Helper processes are counted together here).",
         "Web browsing plus background sync, extension updates and prefetching; idle Chrome still "
         "chats ~10 KB/min.",
         "Limiting it interrupts your own browsing."},
        {"GoogleUpdater", "Google's background auto-updater for Chrome and other Google apps.",
         "Downloads full app updates in the background; a single Chrome update is 80–200 MB.",
         "Killing it restarts the download from zero; pausing keeps the progress."},
        {"com.apple.WebKit.Networking",
         "Safari's networking process — all Safari page traffic flows through it.",
         "This is Safari browsing itself: pages, media, downloads.",
         "Limiting it is limiting Safari."},
        {"nsurlsessiond",
         "Apple's shared background download/upload daemon; many apps hand it their transfers.",
         "Carries other apps' background transfers (App Store items, iCloud files, mail "
         "attachments) — volume depends on who queued work.",
         "The traffic belongs to other apps; identify the real requester before blaming it."},
        {"Tailscale", "Tailscale mesh VPN.",
         "Carries other apps' traffic through the VPN tunnel plus small coordination chatter.",
         "Traffic counted here mostly belongs to the apps using the tunnel."},
        {"zoom.us", "Zoom video conferencing (its process name really is zoom.us).",
         "Meetings stream continuously — roughly 500 MB–1 GB per hour with video.",
         "Only heavy during meetings."},
    };
    // Texts are compared byte for byte, typographic dashes included. limitNote is compared as an
    // optional, so a nullopt requires the note to be absent.
    const auto& entries = KnowledgePack::entries();
    for (const auto& texts : given) {
        const auto& entry = entries.at(texts.key);
        EXPECT_EQ(entry.whatItIs, texts.whatItIs) << texts.key;
        EXPECT_EQ(entry.whyTraffic, texts.whyTraffic) << texts.key;
        EXPECT_EQ(entry.limitNote, texts.limitNote) << texts.key;
    }
    // The two self entries are equal in every field, vendor included.
    EXPECT_EQ(entries.at("Tollward"), entries.at("Tollward Pro"));
    EXPECT_EQ(entries.at("Tollward").vendor, "Velnor");
}

TEST(KnowledgePackTests, EveryTextIsOneShortEnglishSentenceWithTypographicDashes) {
    // Inclusive length bounds for one field, counted in code points.
    struct Rule {
        const char* field;
        std::size_t shortest;
        std::size_t longest;
    };
    const auto check = [](const std::string& key, const std::string& text, const Rule& rule,
                          bool oneSentence) {
        // Length counts code points, so a dash that takes three UTF-8 bytes counts as one. For
        // example, the note "Only heavy during meetings." has 27 code points and just clears the
        // floor of 26.
        const std::size_t length = codePoints(text).size();
        EXPECT_GE(length, rule.shortest) << key << " " << rule.field << ": " << text;
        EXPECT_LE(length, rule.longest) << key << " " << rule.field << ": " << text;
        // An ASSERT inside the lambda only returns from this call. An empty text therefore stops
        // its own checks while the loop goes on, and text.back() below never reads an empty
        // string.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '.') << key << " " << rule.field;
        // Doubled hyphens, a spaced hyphen used in place of a typographic dash, and double spaces
        // are all refused.
        EXPECT_EQ(text.find("--"), std::string::npos) << key << " " << rule.field;
        EXPECT_EQ(text.find(" - "), std::string::npos) << key << " " << rule.field;
        EXPECT_EQ(text.find("  "), std::string::npos) << key << " " << rule.field;
        // A sentence stop followed by a space means a second sentence starts; the final full stop
        // has nothing after it and passes.
        if (oneSentence) {
            for (const char* stop : {". ", "! ", "? "}) {
                EXPECT_EQ(text.find(stop), std::string::npos) << key << " " << rule.field;
            }
        }
    };
    // whatItIs and whyTraffic are checked for every entry, and limitNote only when it is present.
    for (const auto& [key, entry] : KnowledgePack::entries()) {
        const bool isSelf = key == "Tollward" || key == "Tollward Pro";
        check(key, entry.whatItIs, {"whatItIs", 13, 101}, true);
        // The self entries' whyTraffic is exempt from the one-sentence rule because it holds two
        // sentences.
        check(key, entry.whyTraffic, {"whyTraffic", 21, 127}, !isSelf);
        if (entry.limitNote) {
            check(key, *entry.limitNote, {"limitNote", 26, 81}, true);
        }
    }
    // The whatItIs of each of these six keys must contain at least one ideograph from that block.
    for (const char* key :
         {"BaiduNetdisk", "DingTalk", "Feishu", "NeteaseMusic", "QQMusic", "WeChat"}) {
        EXPECT_TRUE(hasChineseCharacters(KnowledgePack::entries().at(key).whatItIs)) << key;
    }
}

TEST(KnowledgePackTests, TextsNameTheRunningComputerNotTheMac) {
    // Word boundaries mean only the whole, case-sensitive word matches; longer words that begin
    // with those letters pass.
    const std::regex mac(R"(\bMac\b)");
    for (const auto& [key, entry] : KnowledgePack::entries()) {
        // An absent note is checked as the empty string, which always passes.
        for (const auto& text : {entry.whatItIs, entry.whyTraffic, entry.limitNote.value_or("")}) {
            EXPECT_FALSE(std::regex_search(text, mac)) << key << ": " << text;
        }
    }
}

// The lower-case and the capitalized key are separate entries with the same category but different
// advice: avoid versus caution.
TEST(KnowledgePackTests, TheCodingAgentAndTheDesktopAppAreSeparateEntries) {
    const auto& agent = KnowledgePack::entries().at("claude");
    const auto& desktop = KnowledgePack::entries().at("Claude");
    EXPECT_EQ(agent.category, Category::ai);
    EXPECT_EQ(desktop.category, Category::ai);
    EXPECT_EQ(agent.limitAdvice, LimitAdvice::avoid);
    EXPECT_EQ(desktop.limitAdvice, LimitAdvice::caution);
}

}  // namespace
}  // namespace tollward
