#include "ChineseScript.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "TextEncoding.h"
#include "Utf8Characters.h"

namespace quillan {

namespace {

// Common characters whose simplified and traditional forms differ, the
// forms in the same order. Left out are those that either script also
// writes for a word of its own (后, 里, 着, 干, 台, 于, 只, 几, 叶, 著,
// 乾, ...): they would tell nothing.
constexpr std::string_view kSimplified =
    "这个们说来时会为国对过没还么问见开头长气门东边话听从与无经现样点声动让两进觉种学应实该间电"
    "车马却关带战剑杀军场变难亲师许认识处乐写书买卖远运连选错钱铁飞风龙鸟鱼岁爱脸惊轻红给结终线"
    "级约谁请读语讲谢记论员贵转办业万专严乱争产众伤传儿击则刘剧势区单卫压双号吗图围坏块坚备夺妈"
    "孙宝寻导层岛帮广张弹归当忆怀态总恶护报担挥换据数断旧显杂权条极枪树桥梦欢毕汉满灭灵灯热爷独"
    "环离称稳笔简类紧练组细绝统续网罗职联胜脑脚节药虽装观规视计议设证试诗误调谈质赶轮软达违适遗"
    "释银锁闪闭闻阳阴阵际陆险随隐静页顶顺须顾领题颜饭馆验骑鲜黄齐龟别强温";
constexpr std::string_view kTraditional =
    "這個們說來時會為國對過沒還麼問見開頭長氣門東邊話聽從與無經現樣點聲動讓兩進覺種學應實該間電"
    "車馬卻關帶戰劍殺軍場變難親師許認識處樂寫書買賣遠運連選錯錢鐵飛風龍鳥魚歲愛臉驚輕紅給結終線"
    "級約誰請讀語講謝記論員貴轉辦業萬專嚴亂爭產眾傷傳兒擊則劉劇勢區單衛壓雙號嗎圖圍壞塊堅備奪媽"
    "孫寶尋導層島幫廣張彈歸當憶懷態總惡護報擔揮換據數斷舊顯雜權條極槍樹橋夢歡畢漢滿滅靈燈熱爺獨"
    "環離稱穩筆簡類緊練組細絕統續網羅職聯勝腦腳節藥雖裝觀規視計議設證試詩誤調談質趕輪軟達違適遺"
    "釋銀鎖閃閉聞陽陰陣際陸險隨隱靜頁頂順須顧領題顏飯館驗騎鮮黃齊龜別強溫";

using TellingCharacter = std::pair<char32_t, ChineseScript>;

void AddCharacters(std::vector<TellingCharacter>& table, std::string_view utf8,
                   ChineseScript script) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = Utf8CharacterAt(bytes + at, utf8.size() - at);
        table.emplace_back(CodePointOfUtf8(bytes + at, character.length), script);
        at += character.length;
    }
}

// The telling characters by code point, made once.
const std::vector<TellingCharacter>& TellingCharacters() {
    static const std::vector<TellingCharacter> table = [] {
        std::vector<TellingCharacter> made;
        AddCharacters(made, kSimplified, ChineseScript::Simplified);
        AddCharacters(made, kTraditional, ChineseScript::Traditional);
        std::ranges::sort(made);
        return made;
    }();
    return table;
}

}  // namespace

void ChineseScriptTally::Add(std::string_view utf8) {
    const std::vector<TellingCharacter>& table = TellingCharacters();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    for (std::size_t at = 0; at < utf8.size();) {
        // Every telling character is an ideograph of three bytes.
        if (bytes[at] < 0xE3 || bytes[at] > 0xE9) {
            ++at;
            continue;
        }
        const Character character = Utf8CharacterAt(bytes + at, utf8.size() - at);
        if (character.valid && character.length == 3) {
            const char32_t c = CodePointOfUtf8(bytes + at, 3);
            const auto found = std::ranges::lower_bound(table, c, {}, &TellingCharacter::first);
            if (found != table.end() && found->first == c) {
                ++(found->second == ChineseScript::Simplified ? m_nSimplified : m_nTraditional);
            }
        }
        at += character.length;
    }
}

ChineseScript ChineseScriptTally::Verdict() const {
    if (m_nSimplified == m_nTraditional) return ChineseScript::Unknown;
    return m_nSimplified > m_nTraditional ? ChineseScript::Simplified : ChineseScript::Traditional;
}

}  // namespace quillan
