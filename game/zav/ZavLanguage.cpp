/*
 * Holds the built-in texts of each language and keeps registered screen texts in step with the
 * chosen one. SetLanguage stores the choice in g_lang and then pushes a fresh GetText result into
 * each registered element that is still alive. The registry is keyed by text id, so an element's
 * name is also the key of its text. Registering only stores the element; its text is set at the
 * next pass of ChangeAllStaticText.
 */
#include "zav/ZavLanguage.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace ZavNS {

namespace {

using Table = ZavLanguage::Table;

// A "$" can be a placeholder: SetItemDetailCondition puts the target amount in place of the one in
// "CenterCanvas_ConditionText_Amount". Keep the sign when rewording such a text, or the amount has
// nowhere to go.
const Table kEnglish = {
    {"CenterCanvas_ItemDetail_TopText", "It will be delivered within 72h"},
    {"CenterCanvas_ItemDetail_ClickButton", "Redeem"},
    {"CenterCanvas_ZavPanel_Title", "Redeem"},
    {"CenterCanvas_ZavPanel_Text", "Please enter your PayPal account and email address"},
    {"CenterCanvas_ZavPanel_Account_Placeholder", "PayPal Account"},
    {"CenterCanvas_ZavPanel_Email_Placeholder", "Email Address"},
    {"CenterCanvas_ZavPanel_SubmitButton", "Submit"},
    {"CenterCanvas_SuccessPanel_Title", "Submitted"},
    {"CenterCanvas_SuccessPanel_Text", "Your redeem request has been submitted"},
    {"CenterCanvas_FailPanel_SubmitError_Title", "Fail to submit"},
    {"CenterCanvas_FailPanel_ServerNoResponse", "Server not responding"},
    {"CenterCanvas_FailPanel_InputError", "Input error"},
    {"CenterCanvas_FailPanel_PayPalFormatError", "Incorrect PayPal account format. It should be user@example.com aaa"},
    {"CenterCanvas_FailPanel_EmailFormatError", "Incorrect email address format. It should be user@example.com"},
    {"CollectCanvas_TopText", "Congratulations"},
    {"CollectCanvas_Adbutton", "Collect"},
    {"CollectCanvas_NoThanks", "No, thanks"},
    {"CenterCanvas_ConditionText_Amount", "cash need to reached $"},
    {"CenterCanvas_TargetAmount_TipsAmount", "You need to have $ USD to cash out."},
    {"CenterCanvas_TargetAmount_TipsAmount_Success", "You can cash out right now."},
    {"CenterCanvas_TargetAmount_MiddleTips", "$ more to cash out"},
    {"CenterCanvas_TargetAmount_TopTitle", "BANLANCE"},
    {"CenterCanvas_TargetAmount_RuleTitle", "Rule"},
    {"CenterCanvas_TargetAmount_RuleContent", "1. A certain amount of cash will be rewarded when reached the required level.\n\n2. Cash rewards remain accumulation and can be cashed out or redeemed for Amazon gift cards when aggregate of cash reaches a certain amount.\n\n3. The cash rewards can be cashed out by PayPal or exchanged into Amazon Gift Card after it reaches the cash-out standard.\n\n4. We own the right of final interpretation and the cash reward supplies by relevant Game App. Apple (Apple Inc) is not a sponsor."},
};

// The same replacements run on these texts, so a "$" must survive translation too.
const Table kChinese = {
    {"CenterCanvas_ItemDetail_TopText", "将会在72小时内送达"},
    {"CenterCanvas_ItemDetail_ClickButton", "兑 换"},
    {"CenterCanvas_ZavPanel_Title", "兑 换"},
    {"CenterCanvas_ZavPanel_Text", "请输入PayPal账号和联系邮箱"},
    {"CenterCanvas_ZavPanel_Account_Placeholder", "Paypal账号邮箱"},
    {"CenterCanvas_ZavPanel_Email_Placeholder", "联系邮箱"},
    {"CenterCanvas_ZavPanel_SubmitButton", "提交"},
    {"CenterCanvas_SuccessPanel_Title", "提 交 成 功"},
    {"CenterCanvas_SuccessPanel_Text", "你的兑换请求已经提交"},
    {"CenterCanvas_FailPanel_SubmitError_Title", "提 交 失 败"},
    {"CenterCanvas_FailPanel_ServerNoResponse", "服务器没响应"},
    {"CenterCanvas_FailPanel_InputError", "输 入 错 误"},
    {"CenterCanvas_FailPanel_PayPalFormatError", "paypal账号格式不正确，要求格式为 user@example.com"},
    {"CenterCanvas_FailPanel_EmailFormatError", "Email格式不正确，要求格式为 user@example.com"},
    {"CollectCanvas_TopText", "恭 喜 大 吉"},
    {"CollectCanvas_Adbutton", "收 集"},
    {"CollectCanvas_NoThanks", "谢 谢 不 用 了"},
    {"CenterCanvas_ConditionText_Amount", "需要金钱达到$"},
    {"CenterCanvas_TargetAmount_TipsAmount", "你需要 $ USD 才能提取."},
    {"CenterCanvas_TargetAmount_TipsAmount_Success", "你现在就可以提取!!"},
    {"CenterCanvas_TargetAmount_MiddleTips", "你还需要 $ 才能提取"},
    {"CenterCanvas_TargetAmount_TopTitle", "兑 换"},
    {"CenterCanvas_TargetAmount_RuleContent", "1. 中文xxxx\n2.xxxx\n3.xxx"},
};

ZAV_LANGUAGE g_lang = ZAV_LANGUAGE::en;

}  // namespace

// The first call copies both tables into the map, so it must not come from another static
// initialiser that may run before the tables are built.
const std::map<ZAV_LANGUAGE, Table>& ZavLanguage::config() {
    static const std::map<ZAV_LANGUAGE, Table> tables = {{ZAV_LANGUAGE::en, kEnglish}, {ZAV_LANGUAGE::zh, kChinese}};
    return tables;
}

ZAV_LANGUAGE ZavLanguage::lang() { return g_lang; }

// A function-local static exists from its first use, so a text can be registered at any point of
// start-up.
std::unordered_map<std::string, ZavLanguage::TextElement>& ZavLanguage::languageText() {
    static std::unordered_map<std::string, TextElement> texts;
    return texts;
}

// The language must change before the refresh, because GetText reads g_lang.
void ZavLanguage::SetLanguage(ZAV_LANGUAGE language) {
    g_lang = language;
    ChangeAllStaticText();
}

// A setText callback must not call AddText with a new name: the insertion may rehash the map and
// invalidate the iterator of this loop.
void ZavLanguage::ChangeAllStaticText() {
    auto& texts = languageText();
    for (auto it = texts.begin(); it != texts.end();) {
        // An element destroyed with its screen is dropped instead of written to.
        if (!it->second.alive.Alive()) {
            // erase returns the next entry, so the loop goes on without a further increment.
            it = texts.erase(it);
            continue;
        }
        if (it->second.setText) it->second.setText(GetText(it->first));
        ++it;
    }
}

// Looks only in the current language's table, with no fallback to the other one. The id becomes a
// std::string because the table's default hash cannot look up a string_view.
std::string ZavLanguage::GetText(std::string_view textId) {
    const auto& tables = config();
    auto table = tables.find(g_lang);
    if (table != tables.end()) {
        auto it = table->second.find(std::string(textId));
        if (it != table->second.end()) return it->second;
    }
    eng::log::Error("zav: no text \"" + std::string(textId) + "\" in language " + GetLanguage());
    return std::string(textId);
}

// Every value other than zh is named "en".
std::string_view ZavLanguage::LanguageName(ZAV_LANGUAGE language) {
    return language == ZAV_LANGUAGE::zh ? "zh" : "en";
}

std::string ZavLanguage::GetLanguage() { return std::string(LanguageName(g_lang)); }

void ZavLanguage::AddText(const std::string& name, TextElement element) {
    languageText().insert_or_assign(name, std::move(element));
}

void ZavLanguage::AddText(const std::string& name, eng::Text& text) {
    // The callback holds the text by reference, so the guard stored beside it matters:
    // ChangeAllStaticText checks it before each call and drops the entry once the element is gone.
    AddText(name, TextElement{[&text](const std::string& s) { text.SetText(s); }, text.GetGuard()});
}

}  // namespace ZavNS
