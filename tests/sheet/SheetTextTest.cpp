// The text renderer: a small song with a chord, words, a rest and a note off the harp,
// compared with the whole text a forum post would get. The word "Jac-" is wider than its
// note and widens the first bar by one column; the legend explains the symbols it uses.
#include "SheetLayout.h"
#include "SheetText.h"

#include <gtest/gtest.h>

using namespace qorvina::sheet;

TEST(SheetText, SmallSongAsForumText)
{
    SheetInput in;
    in.title = "Frère Jacques";
    in.harpName = "C Harp (+0va)";
    in.tempo = 500000;
    in.division = 4;   // a tick is a sixteenth
    in.timeSignatures = {{0, 3, 4}};
    in.notes = {{0, 4, 72, "+4", true},  {4, 8, 74, "4", true},   {8, 12, 76, "+5", true},
                {12, 24, 72, "+4", true}, {12, 24, 76, "+5", true}, {36, 40, 47, "[B-2]", false}};
    in.words = {{0, "Frè"}, {4, "re"}, {8, "Jac-"}, {12, "ques"}};
    EXPECT_EQ(renderText(layoutSheet(in)),
              "Frère Jacques\n"
              "C Harp (+0va)    Tempo 120 BPM\n"
              "\n"
              "1 3/4          2             3             4\n"
              "| +4  4   +5   | +5          |             | [B-2]       |\n"
              "|              | +4          |             |             |\n"
              "  Frè re  Jac-   ques\n"
              "\n"
              "Symbols\n"
              "+4      blow hole 4\n"
              "4       draw hole 4\n"
              "[C#+1]  a note this harp cannot play: its pitch and octave (+0 from middle C)\n"
              "|       bar line; the numbers above count the bars\n");
}
