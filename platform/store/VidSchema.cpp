#include "platform/store/VidSchema.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace ox5 {

namespace {

// Codes of the table for VIDs 1000..1168: a fixed width 1..8, or one of these.
constexpr uint8_t kShort = 100;
constexpr uint8_t kLong = 101;
constexpr uint8_t kBlock = 102;

using Ranges = std::initializer_list<std::pair<int, int>>;

std::array<uint8_t, 169> buildListedTable()
{
    std::array<uint8_t, 169> table{};
    auto mark = [&table](Ranges ranges, uint8_t code) {
        for (auto [first, last] : ranges)
            for (int vid = first; vid <= last; ++vid)
                table[vid - 1000] = code;
    };
    mark({{1008, 1010}, {1014, 1014}, {1017, 1017}, {1050, 1050}, {1057, 1058}, {1062, 1062},
          {1068, 1072}, {1074, 1074}, {1082, 1083}, {1085, 1086}, {1090, 1097}, {1104, 1107},
          {1110, 1113}, {1116, 1117}, {1120, 1120}, {1123, 1123}, {1125, 1125}, {1130, 1130},
          {1132, 1132}, {1136, 1136}, {1138, 1139}, {1141, 1142}, {1164, 1164}},
         1);
    mark({{1013, 1013},
          {1015, 1015},
          {1019, 1025},
          {1029, 1030},
          {1032, 1034},
          {1036, 1036},
          {1038, 1038},
          {1040, 1044},
          {1048, 1049},
          {1051, 1055},
          {1059, 1061},
          {1067, 1067},
          {1073, 1073},
          {1076, 1077},
          {1084, 1084},
          {1089, 1089},
          {1124, 1124},
          {1137, 1137}},
         2);
    mark({{1028, 1028}}, 3);
    mark({{1018, 1018},
          {1065, 1066},
          {1075, 1075},
          {1108, 1109},
          {1131, 1131},
          {1133, 1134},
          {1143, 1145},
          {1147, 1147},
          {1156, 1157},
          {1162, 1163},
          {1166, 1168}},
         4);
    mark({{1003, 1003}}, 5);
    mark({{1000, 1001},
          {1005, 1006},
          {1011, 1012},
          {1026, 1026},
          {1031, 1031},
          {1035, 1035},
          {1045, 1047},
          {1056, 1056},
          {1078, 1081},
          {1087, 1088},
          {1098, 1103},
          {1114, 1115},
          {1118, 1119},
          {1121, 1122},
          {1126, 1129},
          {1140, 1140},
          {1146, 1146},
          {1148, 1150},
          {1158, 1161}},
         8);
    mark({{1002, 1002},
          {1004, 1004},
          {1007, 1007},
          {1016, 1016},
          {1027, 1027},
          {1037, 1037},
          {1039, 1039},
          {1064, 1064},
          {1151, 1155},
          {1165, 1165}},
         kShort);
    mark({{1135, 1135}}, kLong);
    mark({{1063, 1063}}, kBlock);
    return table;
}

const std::array<uint8_t, 169>& listedTable()
{
    static const std::array<uint8_t, 169> s_table = buildListedTable();
    return s_table;
}

} // namespace

VidInfo vidInfo(uint16_t vid)
{
    uint8_t code = 0;
    if (vid >= 1000 && vid <= 1168)
        code = listedTable()[vid - 1000];
    else if (vid >= 1500 && vid <= 1999)
        code = 8;
    else if (vid >= 2000 && vid <= 3999)
        code = kShort;
    else if (vid >= 4000 && vid <= 5999)
        code = kLong;
    else if (vid >= 6000 && vid <= 7999)
        code = 1;
    else if (vid >= 8000 && vid <= 9999)
        code = 2;
    else if (vid >= 10000 && vid <= 11999)
        code = 4;
    else if (vid >= 12000 && vid <= 13999)
        code = 8;

    switch (code) {
    case 0:
        return {};
    case kShort:
        return {StorageClass::ShortText, 0};
    case kLong:
        return {StorageClass::LongText, 0};
    case kBlock:
        return {StorageClass::DataBlock, 0};
    default:
        return {StorageClass::Fixed, code};
    }
}

bool isFixedTextVid(uint16_t vid)
{
    return vid == 1003 || vid == 1028;
}

bool isTextVid(uint16_t vid)
{
    StorageClass storage = vidInfo(vid).storage;
    return storage == StorageClass::ShortText || storage == StorageClass::LongText || isFixedTextVid(vid);
}

} // namespace ox5
