// The MPL engine: calling forms, built-ins, modes and the line mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_mpl_support.h"

using namespace koral::mpl;
using namespace koral::mpl::testing;

namespace {

struct Case {
    std::string input;
    std::string output;
};

void expect_cases(const std::vector<Case>& cases, const MplOptions& options = {})
{
    for (const Case& c : cases) {
        const Expansion e = expand(c.input, options);
        EXPECT_EQ(e.text, c.output) << "input: " << c.input;
        EXPECT_EQ(e.messages, "") << "input: " << c.input;
    }
}

}  // namespace

TEST(Mpl, TextWithoutCallsPassesUnchanged)
{
    expect_cases({
        {"MOV A,#5 ; no calls\n", "MOV A,#5 ; no calls\n"},
        {"MOV A,#50 ; 50% duty\n", "MOV A,#50 ; 50% duty\n"},  // '%' before a blank
        {"DB 100%\n", "DB 100%\n"},                            // before the line end
        {"DB 5%", "DB 5%"},                                    // at the end of the file
        {"X%,%+%%0%)\n", "X%,%+%%0%)\n"},                       // before what starts no call
        {"%*\n", "%*\n"},
        {"no newline at the end", "no newline at the end"},
        {"", ""},
    });
    const Expansion e = expand("A 50% B\nC\n");
    ASSERT_EQ(e.lines.size(), 2u);
    EXPECT_TRUE(e.lines[0].unchanged);
    EXPECT_TRUE(e.lines[1].unchanged);
}

TEST(Mpl, DefinitionsAndCalls)
{
    expect_cases({
        // MPL does not know assembler quotes: a call inside them is expanded.
        {"%*DEFINE(COMMAND)(HELLO)DB '%COMMAND',0DH\n", "DB 'HELLO',0DH\n"},
        {"%*DEFINE(MAC(A,B))(%A %B)%MAC(4,5)\n", "4 5\n"},
        // Blanks and tabs before the '('; blanks in an argument are kept.
        {"%*DEFINE(MAC(A,B))(%A|%B)%MAC \t(4, 5 )\n", "4| 5 \n"},
        {"%*DEFINE (BMOVE (src, dst, cnt)) (%src-%dst-%cnt)%BMOVE(1,2,3)\n", "1-2-3\n"},
        // The last argument runs to the closing ')': commas and quotes in it.
        {"%*DEFINE(INS(LINE,COMMAND))(%LINE %COMMAND)"
         "%INS(3040,PR.:IN.\"TYPE 1 TO PLAY AGAIN\",D:IF D=1 GO.2110)\n",
         "3040 PR.:IN.\"TYPE 1 TO PLAY AGAIN\",D:IF D=1 GO.2110\n"},
        {"%*DEFINE(Q(A,B))(%A/%B)%Q(it''s,\")\n", "it''s/\"\n"},
        // Balanced parentheses, brackets and escapes hide delimiters.
        {"%*DEFINE(MAC(A,B))(%A|%B)%MAC((1,2),3)\n", "(1,2)|3\n"},
        {"%*DEFINE(MAC(A,B))(%A|%B)%MAC(%(1,2),3)\n", "1,2|3\n"},
        {"%*DEFINE(MAC(A,B))(%A|%B)%MAC(%1,,x)\n", ",|x\n"},
        // Literalised delimiters.
        {"%*DEFINE(MOV[A%(@)B])(MOV %A,%B)%MOV[P0@P1]\n", "MOV P0,P1\n"},
        {"%*DEFINE(R(A%2->B))(%B=%A)%R(x->y)\n", "y=x\n"},
        // Blank delimiters, identifier delimiters.
        {"%*DEFINE(X1 X2 X3)(P2=%X2, P3=%X3)%X1 assembler A51\n", "P2=assembler, P3=A51\n"},
        {"%*DEFINE(ADD X @TO Y)(ADD %Y,%X)%ADD A TO B\n", "ADD B,A\n"},
        // Calls in arguments are expanded before the body sees them.
        {"%*DEFINE(ONE)(1)%*DEFINE(P(A))([%A])%P(%ONE%ONE)\n", "[11]\n"},
        // Recursion; redefinition replaces; a macro redefined in its own body
        // finishes with the old one.
        {"%*DEFINE(A)(a)%*DEFINE(A)(b)%A\n", "b\n"},
        {"%*DEFINE(S)(1%*DEFINE(S)(2)%S)%S%S\n", "122\n"},
        // Names in any case.
        {"%*define(Foo)(bar)%FOO %foo %Foo\n", "bar bar bar\n"},
        {"%*DEFINE(P(Arg))(%ARG %arg)%p(x)\n", "x x\n"},
    });
    // Case-sensitive user names; built-ins and keywords still in any case.
    const Expansion strict = expand("%*DEFINE(Foo)(bar)%Foo %FOO%if(1) then (%eval(1)) fi\n", [] {
        MplOptions o;
        o.names_fold_case = false;
        return o;
    }());
    EXPECT_EQ(strict.text, "bar 01H\n");
    EXPECT_EQ(strict.messages, "1: undefined macro 'FOO'");
}

TEST(Mpl, LiteralAndNormalModes)
{
    const std::string tom = "%SET (TOM, 1)\n"
                            "%*DEFINE (AB) (%EVAL (%TOM))\n"
                            "%DEFINE (CD) (%EVAL (%TOM))\n"
                            "%SET (TOM,2)\n"
                            "%AB %CD|%*CD|%*AB\n";
    EXPECT_EQ(expand(tom, decimal()).text, "\n\n\n\n2 1|1|%EVAL (%TOM)\n");
    EXPECT_EQ(expand(tom).text, "\n\n\n\n02H 01H|01H|%EVAL (%TOM)\n");
    expect_cases({
        // A literal call substitutes parameters, escapes, comments and
        // brackets, nothing else.
        {"%*DEFINE(P(X))(%X %EVAL(1)%'c'%1!%(%X))%*P(a)\n", "a %EVAL(1)!a\n"},
        // A normal body is expanded at the definition and again at the call.
        {"%DEFINE(D)(%(%EVAL(2)))%*D|%D\n", "%EVAL(2)|02H\n"},
        {"%*DEFINE(N)(%(%X))%N\n", "%X\n"},
    });
    // With plain DEFINE the parameters are calls when the body is expanded.
    const Expansion e = expand("%DEFINE(P(X))(%X)\n");
    EXPECT_EQ(e.messages, "1: undefined macro 'X'");
}

TEST(Mpl, LocalSymbols)
{
    expect_cases({
        {"%*DEFINE(W(N)) LOCAL lab (%lab: DJNZ R2,%lab)\n%W(1)\n%W(2)\n",
         "\nlab_0: DJNZ R2,lab_0\nlab_1: DJNZ R2,lab_1\n"},
        {"%*DEFINE(T)LOCAL a,b(%a %b)%T %T\n", "a_0 b_1 a_2 b_3\n"},
        {"%*DEFINE(T)\nLOCAL x y\n(%x%y)%T\n", "x_0y_1\n"},
    });
}

TEST(Mpl, MultiLineForms)
{
    expect_cases({
        // The parts of a definition on several lines.
        {"%*DEFINE(NLINE)\n(CALL NLINE)\n%NLINE\n", "\nCALL NLINE\n"},
        {"%*DEFINE(B)(\n  MOV A,B\n  RET\n)%B\n", "\n  MOV A,B\n  RET\n\n"},
        // An argument list over lines.
        {"%*DEFINE(M(A,B))(%A+%B)%M(1,\n2)\n", "1+\n2\n"},
        // IF over lines, ELSE and FI on their own lines.
        {"%IF (1) THEN (\n  yes\n)\nELSE (\n  no\n)\nFI\n", "\n  yes\n\n"},
        {"%IF (0) THEN (\n  yes\n) ELSE (\n  no\n)\nFI after\n", "\n  no\n after\n"},
        // An expression broken across lines.
        {"%EVAL(1+\n2)\n", "03H\n"},
    });
}

TEST(Mpl, Expressions)
{
    struct ExprCase {
        std::string expr;
        std::string decimal;
        std::string hex;
    };
    const std::vector<ExprCase> cases = {
        {"14+15*200", "3014", "0BC6H"},
        {"-(10+20-1)", "-29", "0FFE3H"},
        {"0", "0", "00H"},
        {"10", "10", "0AH"},
        {"0FFH", "255", "0FFH"},
        {"1011B+17O+17Q+10D+1Ah", "77", "4DH"},
        {"'A'", "65", "41H"},
        {"'AB'", "16706", "4142H"},
        {"HIGH 1234H + LOW 1234H", "70", "46H"},
        {"7 MOD 3 + 7 / 2", "4", "04H"},
        {"-7 / 2", "-3", "0FFFDH"},
        {"1 SHL 4 + 8000H SHR 15", "17", "11H"},
        {"1 SHL 16", "0", "00H"},
        {"3 EQ 3", "1", "01H"},
        {"1 LT 2 AND 2 LE 2 AND 3 GT 2 AND 2 GE 3", "0", "00H"},
        {"-1 LT 0", "1", "01H"},  // signed
        {"NOT 0", "-1", "0FFFFH"},
        {"NOT 1 EQ 1", "-2", "0FFFEH"},   // NOT binds looser than EQ
        {"1 OR 2 AND 2", "2", "02H"},     // AND, OR, XOR: one level
        {"6 XOR 3", "5", "05H"},
        {"32767+1", "-32768", "8000H"},
        {"65590D", "54", "36H"},          // numbers wrap at 16 bits
        {"0FFFFH", "-1", "0FFFFH"},
        {" ( 2 ) * ( 3 ) ", "6", "06H"},
        {"+5 - -5", "10", "0AH"},
    };
    for (const ExprCase& c : cases) {
        EXPECT_EQ(expand("%EVAL(" + c.expr + ")", decimal()).text, c.decimal) << c.expr;
        const Expansion hex = expand("%EVAL(" + c.expr + ")");
        EXPECT_EQ(hex.text, c.hex) << c.expr;
        EXPECT_EQ(hex.messages, "") << c.expr;
    }
    // Results of EVAL read back as numbers.
    EXPECT_EQ(expand("%SET(X,-29)%EVAL(%X+29)").text, "00H");

    MplOptions keil = decimal();
    keil.keil_number_forms = true;
    expect_cases({{"%EVAL(0xFE02 EQ 0FE02H) %EVAL(1111$0000B) %EVAL(1$2$3$4)", "1 240 1234"}}, keil);
    EXPECT_EQ(expand("%EVAL(0x10)").messages, "1: bad expression '0x10'");
}

TEST(Mpl, SetAndEval)
{
    expect_cases({
        {"%SET(I,5)%SET(I,%I+1)%I %EVAL(%I*2)", "06H 0CH"},
        {"%SET ( count , 3 )%count", "03H"},
        // MPL names and assembler names are apart: EQU text is only text.
        {"N EQU 9\n%SET(N,3)MOV A,#%N\n", "N EQU 9\nMOV A,#03H\n"},
    });
}

TEST(Mpl, IfChoosesWithoutExpandingTheOther)
{
    expect_cases({
        {"%IF(1) THEN (yes) FI", "yes"},
        {"%IF(0) THEN (yes) FI", ""},
        {"%IF(0) THEN (yes) ELSE (no) FI", "no"},
        {"%if (0ffffh) then (odd) else (even) fi", "odd"},  // the low bit decides
        {"%IF(2) THEN (odd) ELSE (even) FI", "even"},
        {"%IF(NOT %EQS(a,b)) THEN (differ) FI", "differ"},
        // Nested: ELSE and FI belong to the innermost open IF.
        {"%IF(1) THEN (%IF(0) THEN (a) ELSE (b) FI) ELSE (c) FI", "b"},
        // The other branch is only skipped: no calls, no errors, no effects.
        {"%SET(X,1)%IF(1) THEN (ok) ELSE (%UNDEFINED%SET(X,2)%'(') FI%X", "ok01H"},
        {"%IF(0) THEN (%1)) FI.", "."},
        // FIRST is no FI; ELSEWHERE is no ELSE.
        {"%*DEFINE(FIRST)(f)%IF(1) THEN (a) FI FIRST", "a FIRST"},
    });
    const Expansion e = expand("%IF(1) THEN (a)\nELSEWHERE: NOP\n");
    EXPECT_EQ(e.text, "a\nELSEWHERE: NOP\n");
    EXPECT_EQ(e.messages, "1: IF without FI");
}

TEST(Mpl, LoopsBuildATable)
{
    expect_cases(
        {
            {"%SET(I,0)%WHILE(%I LT 4)(DB %EVAL(%I*%I)\n%SET(I,%I+1))", "DB 0\nDB 1\nDB 4\nDB 9\n"},
            {"%REPEAT(3)(NOP\n)", "NOP\nNOP\nNOP\n"},
            {"%REPEAT(0)(NOP\n)x", "x"},
            {"%SET(I,0)%REPEAT(5)(%SET(I,%I+1)%IF(%I EQ 3) THEN (%EXIT) FI%I)", "12"},
            {"%SET(I,0)%WHILE(1)(%SET(I,%I+1)%IF(%I GT 2) THEN (%EXIT) FI%I)", "12"},
            // EXIT ends the innermost loop or macro only.
            {"%*DEFINE(M)(a%REPEAT(2)(b%EXIT c)d%EXIT e)%M.", "abd."},
            {"%*DEFINE(M)(%IF(1) THEN (in%EXIT) FI out)[%M]", "[in]"},
        },
        decimal());
}

TEST(Mpl, StringFunctions)
{
    expect_cases({
        {"DB '%SUBSTR(LET,1,2)','%SUBSTR(LET,3,1)' OR 80H", "DB 'LE','T' OR 80H"},
        {"[%SUBSTR(ABC,0,2)][%SUBSTR(ABC,4,1)][%SUBSTR(ABC,2,9)][%SUBSTR(ABC,2,0)]", "[][][BC][]"},
        {"%*DEFINE(W)(HELLO)%SUBSTR(%W,1+1,\n  2*1)", "EL"},
        {"%LEN(ABC) %LEN() %LEN(%( , ))", "03H 00H 03H"},
        {"%SET(N,%LEN(ABCDEFGHIJKLMNOPQRSTUVWXYZ))%N", "1AH"},
        {"%EQS(Ax51, Ax51)%LTS(Ax51,ax51)%GTS(10,16)%GES(ax51,ax51 )%NES(a,b)%LES(a,a)", "00H01H00H00H01H01H"},
        {"%MATCH(A,B)(x,y,z)[%A][%B]", "[x][y,z]"},
        {"%MATCH(A,B)(xyz)[%A][%B]", "[xyz][]"},
        {"%MATCH(A B)(  one two  three)[%A][%B]", "[one][two  three]"},
        {"%MATCH(A @AND B)(x AND y)[%A][%B]", "[x ][ y]"},
    });
    // The usual list loop.
    expect_cases({{"%MATCH(N,R)(10,20,30)%WHILE(%LEN(%N) GT 0)(DB %N\n%MATCH(N,R)(%R))", "DB 10\nDB 20\nDB 30\n"}},
                 decimal());
}

TEST(Mpl, CommentEscapeBracketMetachar)
{
    expect_cases({
        {"%'a macro comment (with a paren'MOV A,B\n", "MOV A,B\n"},
        // The second form removes the line end: two lines become one.
        {"MOV R1, %'this comment eats the newline character\nR12\n", "MOV R1, R12\n"},
        {"10%1% OF", "10% OF"},
        {"%3%%%x", "%%%x"},
        {"%(%EVAL(1),2)", "%EVAL(1),2"},
        {"%(a(b)c)", "a(b)c"},
        // A new metacharacter: '%' is text from then on, also in later lines.
        {"%METACHAR(!)!*DEFINE(X)(y)!X %X\n50% !X\n", "y %X\n50% y\n"},
        {"%METACHAR( & )&EVAL(1)", "01H"},
    });
}

TEST(Mpl, Console)
{
    MplState state;
    RecordingHost host;
    host.console_in = {"42", "more"};
    const Expansion e = expand_with(state, "%OUT(val=%EVAL(1))%SET(V,%IN)%V %IN%IN.", host);
    EXPECT_EQ(host.console_out, "val=01H");
    EXPECT_EQ(e.text, "2AH more\n.");  // IN keeps the line end; nothing once the input ended
    EXPECT_EQ(e.messages, "");
}

TEST(Mpl, LineMapping)
{
    const Expansion e = expand("A\n"
                               "%*DEFINE(X)(\n"
                               "one\n"
                               "two)%X\n"
                               "B %X C\n"
                               "%'joined\n"
                               "D\n"
                               "%IF(1)\n"
                               "THEN (  yes) FI\n"
                               "last");
    struct Expected {
        std::string text;
        uint32_t first;
        uint32_t last;
        bool unchanged;
    };
    const std::vector<Expected> expected = {
        {"A\n", 1, 1, true},
        {"\n", 2, 4, false},  // the definition; its call's output starts on line 4
        {"one\n", 4, 4, false},
        {"two\n", 4, 4, false},
        {"B \n", 5, 5, false},
        {"one\n", 5, 5, false},
        {"two C\n", 5, 5, false},
        {"D\n", 6, 7, false},  // the comment swallowed line 6's end
        {"  yes\n", 8, 9, false},
        {"last", 10, 10, true},
    };
    ASSERT_EQ(e.lines.size(), expected.size()) << e.text;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(e.lines[i].text, expected[i].text) << i;
        EXPECT_EQ(e.lines[i].first_line, expected[i].first) << i;
        EXPECT_EQ(e.lines[i].last_line, expected[i].last) << i;
        EXPECT_EQ(e.lines[i].unchanged, expected[i].unchanged) << i;
    }
}

TEST(Mpl, StateIsSharedByReadersAndResetPerPass)
{
    MplState state;
    RecordingHost host;
    // An include file's definitions are known in the including file after it.
    expand_with(state, "%*DEFINE(INC)(from include)%METACHAR(!)", host);
    EXPECT_TRUE(state.defined("inc"));
    EXPECT_EQ(state.metachar(), '!');
    EXPECT_EQ(expand_with(state, "!INC\n", host).text, "from include\n");
    state.reset();
    EXPECT_FALSE(state.defined("INC"));
    const Expansion e = expand_with(state, "%INC\n", host);
    EXPECT_EQ(e.messages, "1: undefined macro 'INC'");
}
