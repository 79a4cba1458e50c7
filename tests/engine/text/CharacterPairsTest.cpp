#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CharacterPairs.h"
#include "TextConverter.h"

namespace quillan {
namespace {

// The common characters, as a reader knows them.
constexpr std::string_view kCommon =
    "的一是不了人我在有他这个们中来上大为和国地到以说时要就出会可"
    "也你对生能而子那得于着下自之年过发后作里用道行所然家种事成方"
    "多经么去法学如都同现当没动面起看定天分还进好小部其些主样理心"
    "她本前开但因只从想实日军者意无力它与长把机十民第公此已工使情"
    "明性知全三又关点正业外将两高间由问很最重并物手应战向头文体政"
    "美相见被利什二等产或新己制身果加西斯月话合回特代内信表化老给"
    "世位次度门任常先海通教儿原东声提立及比员解水名真论处走义各入"
    "几口认条平系气题活尔更别打女变四神总何电数安少报才结反受目太"
    "量再感建务做接必场件计管期市直德资命山金指克许统区保至队形社"
    "便空决治展马科司五基眼书非则听白却界达光放强即像难且权思王象"
    "完设式色路记南品住告类求据程北边死张该交规万取拉格望觉术领共"
    "确传师观清今切院让识候带导争运笑飞风步改收根干造言联持组每济"
    "车亲极林服快办议往元英士证近失转夫令准布始怎呢存未远叫台单影"
    "具罗字爱击流备兵连调深商算质团集百需价花党华城石级整府离况亚"
    "请技际约示复病息究线似官火断精满支视消越器容照须九增研写称企"
    "八功吗包片史委乎查轻易早曾除农找装广显吧阿李标谈吃图念六引历"
    "首医局突专费号尽另周较注语仅考落青随选列武红响虽推势参希古众"
    "构房半节土投某這們個來時會對後麼裡發過還沒經當從動現樣將與點"
    "種兩長見問開關實體無聽書東車門頭話邊應氣學為於說國間嗎讓聲歲"
    "媽覺親記讀愛進誰難錢變總認題給兒師號員業陽，。！？、；：“”"
    "‘’（）《》…—";

std::set<std::string> CommonCharacters() {
    std::set<std::string> characters;
    for (std::size_t at = 0; at < kCommon.size();) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(kCommon.data()) + at;
        const std::uint32_t length =
            CharacterAt(TextEncoding::Utf8, bytes, kCommon.size() - at).length;
        characters.emplace(kCommon.substr(at, length));
        at += length;
    }
    return characters;
}

// What two bytes should read as: by the byte rule, and for a two-byte
// character, by what the system's converter makes of it.
PairReading Expected(TextEncoding encoding, const std::uint8_t (&bytes)[2], TextConverter& toUtf8,
                     const std::set<std::string>& common) {
    if (encoding == TextEncoding::Gb18030 && bytes[0] >= 0x81 && bytes[0] <= 0xFE &&
        bytes[1] >= 0x30 && bytes[1] <= 0x39) {
        return PairReading::Longer;
    }
    const Character character = CharacterAt(encoding, bytes, 2);
    if (!character.valid) return PairReading::Invalid;
    if (character.length == 1) return PairReading::SingleByte;
    ConvertedText decoded;
    toUtf8.Convert(bytes, 2, decoded);
    return common.contains(std::string(decoded.Data(), decoded.Size())) ? PairReading::Common
                                                                        : PairReading::Rare;
}

// Every pair of bytes reads as the byte rules and the converter say, so that
// scoring a text from the table gives what decoding it would.
TEST(CharacterPairs, ReadEveryPairAsTheRulesAndTheConverterDo) {
    const std::set<std::string> common = CommonCharacters();
    ASSERT_EQ(common.size(), 608u);
    for (const TextEncoding encoding : {TextEncoding::Gb18030, TextEncoding::Big5}) {
        const PairReadings& readings = PairReadingsOf(encoding);
        const auto toUtf8 = TextConverter::Open(encoding, PieceEncoding::Utf8);
        std::size_t commonSeen = 0;
        for (std::uint32_t code = 0; code < 0x10000; ++code) {
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(code >> 8),
                                           static_cast<std::uint8_t>(code)};
            const PairReading expected = Expected(encoding, bytes, *toUtf8, common);
            ASSERT_EQ(readings[code], expected) << std::hex << code;
            commonSeen += expected == PairReading::Common;
        }
        // Big5 has no simplified forms, and 十 twice.
        EXPECT_EQ(commonSeen, encoding == TextEncoding::Gb18030 ? 608u : 450u);
    }
}

}  // namespace
}  // namespace quillan
