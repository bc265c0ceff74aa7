/*
 * Checks the built-in screen texts in English and Chinese, the rewriting of registered texts when
 * the language changes, and the lookup in a text map. The current language is static state that
 * both ZavLanguage and TextMap read, so the order of SetLanguage calls decides what each lookup
 * returns. Registered elements are written during SetLanguage and stay registered until their id
 * is registered again or their owner ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "zav/TextMap.h"
#include "zav/ZavLanguage.h"

using ZavNS::TextMap;
using ZavNS::ZAV_LANGUAGE;
using ZavNS::ZavLanguage;

namespace {

class ZavLanguageTest : public ::testing::Test {
protected:
    // English is what the tests expect to start from, and the language outlives a test. Without
    // this reset, a test that ends in Chinese would break the next one that reads English first.
    void TearDown() override { ZavLanguage::SetLanguage(ZAV_LANGUAGE::en); }
};

// The table is meant to be complete in both directions: each row must be in the built-in tables,
// and the size checks at the end catch an entry added there without a row here. A new screen text
// therefore needs a row as well.
TEST_F(ZavLanguageTest, BuiltInTablesHoldEveryScreenText) {
    struct Case {
        const char* id;
        const char* en;
        const char* zh;  // null: no entry
    };
    const Case cases[] = {
        {"CenterCanvas_ItemDetail_TopText", "It will be delivered within 72h", "将会在72小时内送达"},
        {"CenterCanvas_ItemDetail_ClickButton", "Redeem", "兑 换"},
        {"CenterCanvas_ZavPanel_Title", "Redeem", "兑 换"},
        {"CenterCanvas_ZavPanel_Text", "Please enter your PayPal account and email address", "请输入PayPal账号和联系邮箱"},
        {"CenterCanvas_ZavPanel_Account_Placeholder", "PayPal Account", "Paypal账号邮箱"},
        {"CenterCanvas_ZavPanel_Email_Placeholder", "Email Address", "联系邮箱"},
        {"CenterCanvas_ZavPanel_SubmitButton", "Submit", "提交"},
        {"CenterCanvas_SuccessPanel_Title", "Submitted", "提 交 成 功"},
        {"CenterCanvas_SuccessPanel_Text", "Your redeem request has been submitted", "你的兑换请求已经提交"},
        {"CenterCanvas_FailPanel_SubmitError_Title", "Fail to submit", "提 交 失 败"},
        {"CenterCanvas_FailPanel_ServerNoResponse", "Server not responding", "服务器没响应"},
        {"CenterCanvas_FailPanel_InputError", "Input error", "输 入 错 误"},
        {"CenterCanvas_FailPanel_PayPalFormatError", "Incorrect PayPal account format. It should be user@example.com aaa",
         "paypal账号格式不正确，要求格式为 user@example.com"},
        {"CenterCanvas_FailPanel_EmailFormatError", "Incorrect email address format. It should be user@example.com",
         "Email格式不正确，要求格式为 user@example.com"},
        {"CollectCanvas_TopText", "Congratulations", "恭 喜 大 吉"},
        {"CollectCanvas_Adbutton", "Collect", "收 集"},
        {"CollectCanvas_NoThanks", "No, thanks", "谢 谢 不 用 了"},
        {"CenterCanvas_ConditionText_Amount", "cash need to reached $", "需要金钱达到$"},
        {"CenterCanvas_TargetAmount_TipsAmount", "You need to have $ USD to cash out.", "你需要 $ USD 才能提取."},
        {"CenterCanvas_TargetAmount_TipsAmount_Success", "You can cash out right now.", "你现在就可以提取!!"},
        {"CenterCanvas_TargetAmount_MiddleTips", "$ more to cash out", "你还需要 $ 才能提取"},
        {"CenterCanvas_TargetAmount_TopTitle", "BANLANCE", "兑 换"},
        {"CenterCanvas_TargetAmount_RuleTitle", "Rule", nullptr},
        {"CenterCanvas_TargetAmount_RuleContent",
         "1. A certain amount of cash will be rewarded when reached the required level.\n\n"
         "2. Cash rewards remain accumulation and can be cashed out or redeemed for Amazon gift cards when aggregate "
         "of cash reaches a certain amount.\n\n"
         "3. The cash rewards can be cashed out by PayPal or exchanged into Amazon Gift Card after it reaches the "
         "cash-out standard.\n\n"
         "4. We own the right of final interpretation and the cash reward supplies by relevant Game App. Apple (Apple "
         "Inc) is not a sponsor.",
         "1. 中文xxxx\n2.xxxx\n3.xxx"},
    };
    const auto& tables = ZavLanguage::config();
    size_t zhCount = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(tables.at(ZAV_LANGUAGE::en).at(c.id), c.en) << c.id;
        if (c.zh) {
            // Counts the rows that have a Chinese text, as the expected size of that table; rows
            // with a null text are checked for absence instead.
            ++zhCount;
            EXPECT_EQ(tables.at(ZAV_LANGUAGE::zh).at(c.id), c.zh) << c.id;
        } else {
            EXPECT_FALSE(tables.at(ZAV_LANGUAGE::zh).contains(c.id)) << c.id;
        }
    }
    // Holds only while the ids in the rows are distinct; a repeated row would raise the expected
    // count without a matching entry.
    EXPECT_EQ(tables.at(ZAV_LANGUAGE::en).size(), std::size(cases));
    EXPECT_EQ(tables.at(ZAV_LANGUAGE::zh).size(), zhCount);
}

TEST_F(ZavLanguageTest, GetTextFollowsTheLanguageAndAMissingIdGivesItselfWithAnError) {
    EXPECT_EQ(ZavLanguage::GetLanguage(), "en");
    EXPECT_EQ(ZavLanguage::GetText("CollectCanvas_Adbutton"), "Collect");
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::zh);
    EXPECT_EQ(ZavLanguage::GetLanguage(), "zh");
    EXPECT_EQ(ZavLanguage::GetText("CollectCanvas_Adbutton"), "收 集");

    eng::log::Capture capture;
    // This id exists in English but not in Chinese. The lookup does not borrow the English text:
    // it returns the id itself and logs at error level, which makes the gap visible on screen and
    // in the log.
    EXPECT_EQ(ZavLanguage::GetText("CenterCanvas_TargetAmount_RuleTitle"), "CenterCanvas_TargetAmount_RuleTitle");
    EXPECT_TRUE(capture.Contains("CenterCanvas_TargetAmount_RuleTitle", eng::log::Level::Error));
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::en);
    EXPECT_EQ(ZavLanguage::GetText("NoSuchText"), "NoSuchText");
}

TEST_F(ZavLanguageTest, SwitchingLanguagesRewritesEveryRegisteredTextEachTime) {
    eng::Lifetime screen;
    std::string title, button;
    std::vector<std::string> writes;
    // A registration pairs a writer function with a guard of the owning lifetime. The writer
    // captures locals of this test by reference, so it must not run once they are gone; the guard
    // is what ends it.
    ZavLanguage::AddText("CenterCanvas_ZavPanel_Title", {[&](const std::string& s) { title = s; writes.push_back(s); },
                                                         screen.GetGuard()});
    ZavLanguage::AddText("CollectCanvas_NoThanks", {[&](const std::string& s) { button = s; }, screen.GetGuard()});

    ZavLanguage::SetLanguage(ZAV_LANGUAGE::zh);
    EXPECT_EQ(title, "兑 换");
    EXPECT_EQ(button, "谢 谢 不 用 了");
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::en);
    EXPECT_EQ(title, "Redeem");
    EXPECT_EQ(button, "No, thanks");
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::en);
    // Three switches gave three writes: to Chinese, to English, and to English again. So
    // registering does not write by itself, and setting the language already in use still rewrites
    // the texts.
    EXPECT_EQ(writes.size(), 3u);

    // Registering an id again replaces the element.
    std::string replacement;
    ZavLanguage::AddText("CenterCanvas_ZavPanel_Title", {[&](const std::string& s) { replacement = s; }, screen.GetGuard()});
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::zh);
    EXPECT_EQ(replacement, "兑 换");
    // The count stays at 3 after another switch, which shows that the earlier writer for this id
    // was dropped and not kept beside the new one.
    EXPECT_EQ(writes.size(), 3u);

    // A text destroyed with its screen is never written again.
    screen.End();
    // Emptied so that a late write would show: if the button were still registered, the switch to
    // English would put "No, thanks" here.
    button.clear();
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::en);
    EXPECT_EQ(button, "");
}

TEST_F(ZavLanguageTest, ScreenTextsFollowTheLanguageUntilTheirObjectIsDestroyed) {
    eng::GameObject& label = eng::GameObject::Create("Label");
    auto& text = label.AddComponent<eng::Text>();
    // This overload takes the component itself, with no guard passed by the caller; the
    // registration follows the life of the text's object.
    ZavLanguage::AddText("CollectCanvas_TopText", text);
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::zh);
    EXPECT_EQ(text.GetText(), "恭 喜 大 吉");
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::en);
    EXPECT_EQ(text.GetText(), "Congratulations");
    // The switch below comes after Destroy but before EndFrame, so the registration already has to
    // be inactive in that stretch of the frame.
    eng::GameObject::Destroy(label);
    ZavLanguage::SetLanguage(ZAV_LANGUAGE::zh);  // must not touch the destroyed text
    eng::SceneManager::EndFrame();
}

TEST_F(ZavLanguageTest, TextMapFallsBackForMissingIdsAndLanguages) {
    TextMap map;
    map.m["cond_active_day"] = {{"en", "Log in on $ days"}, {"zh", "累计登录$天"}};
    // Has no English entry, so in English the lookup must give the generic template and not the
    // Chinese text. A missing language is treated like a missing id.
    map.m["only_zh"] = {{"zh", "只有中文"}};
    struct Case {
        ZAV_LANGUAGE lang;
        const char* id;
        const char* text;
    };
    const Case cases[] = {
        {ZAV_LANGUAGE::en, "cond_active_day", "Log in on $ days"},
        {ZAV_LANGUAGE::zh, "cond_active_day", "累计登录$天"},
        {ZAV_LANGUAGE::en, "only_zh", "$name needs $"},
        {ZAV_LANGUAGE::zh, "only_zh", "只有中文"},
        {ZAV_LANGUAGE::en, "missing", "$name needs $"},
        {ZAV_LANGUAGE::zh, "missing", "$name needs $"},
    };
    for (const Case& c : cases) {
        // TextMap gets no language argument; it follows the one set here.
        ZavLanguage::SetLanguage(c.lang);
        EXPECT_EQ(map.GetText(c.id), c.text) << c.id << " " << ZavLanguage::GetLanguage();
    }
}

}  // namespace
