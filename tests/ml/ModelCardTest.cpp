// Model cards: what a valid card says, and that every malformed or
// oversized card is refused with a reason.
#include "ml/MlTestSupport.h"
#include "platform/ml/ModelCard.h"

#include <gtest/gtest.h>

// Checks the card reader through its two entrances: read() takes a path and parse() takes JSON
// bytes. Both give a result that tests false on refusal, with the reason in an optional error
// string. One test checks parsed values and what absent keys turn into, the next runs a table of
// cards that each break a rule, and the last covers refusals that depend on the file itself.
// Refusals are matched by a fragment of the message, so rewording an error can fail these tests.
TEST(ModelCard, ReadsTensorsRangesAndSizes)
{
    const auto card = ModelCard::read(mltest::testModel("nearest_x2.json"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->inputSize, 512);
    EXPECT_EQ(card->scale, 2);
    EXPECT_EQ(card->tileMargin, -1);  // absent: never run in tiles
    // The counterpart to the absent key above: a card that gives a margin has it passed through,
    // so -1 can only mean "not given".
    EXPECT_EQ(ModelCard::read(mltest::testModel("smooth_x2.json"))->tileMargin, 2);
    // The list sizes are asserted, not just expected, because the lines below index element 0.
    ASSERT_EQ(card->inputs.size(), 1);
    EXPECT_EQ(card->inputs[0].feature, "input");
    EXPECT_EQ(card->inputs[0].tensor, "lowres");
    EXPECT_EQ(card->inputs[0].channels, TensorInfo::Channels::BGR);
    ASSERT_EQ(card->outputs.size(), 1);
    EXPECT_EQ(card->outputs[0].feature, "activation_out");
    EXPECT_EQ(card->outputs[0].channels, TensorInfo::Channels::RGB);

    const auto ranged = ModelCard::parse(R"({"inputs": [{"feature": "mask", "tensor": "m", "channels": "L",
        "range": [-1, 1]}], "outputs": [{"feature": "output", "tensor": "o", "channels": "RGB", "range": [0, 255]}]})");
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->inputSize, 0);  // absent: any size
    // The card spells this "L"; the enum calls it Gray.
    EXPECT_EQ(ranged->inputs[0].channels, TensorInfo::Channels::Gray);
    EXPECT_EQ(ranged->inputs[0].low, -1.0);
    EXPECT_EQ(ranged->outputs[0].high, 255.0);
}

TEST(ModelCard, MalformedCardsAreRefusedWithAReason)
{
    // A valid outputs list shared by the cases about inputs and sizes, so that the fault named in
    // the case is the only one the parser can object to.
    const QByteArray out = R"("outputs": [{"feature": "o", "tensor": "o", "channels": "RGB", "range": [0, 1]}])";
    const struct {
        const char* what;
        QByteArray json;
        const char* says;
    } cases[] = {
        {"not JSON", "{\"inputs\": [", "not valid JSON"},
        {"an array", "[1, 2]", "not a JSON object"},
        {"no inputs", "{" + out + "}", "\"inputs\""},
        {"empty inputs", "{\"inputs\": [], " + out + "}", "\"inputs\""},
        {"no tensor name", R"({"inputs": [{"feature": "i", "channels": "RGB", "range": [0, 1]}], )" + out + "}",
         "\"tensor\""},
        {"unknown channels", R"({"inputs": [{"feature": "i", "tensor": "t", "channels": "RGBA", "range": [0, 1]}], )"
                                 + out + "}", "RGBA"},
        {"reversed range", R"({"inputs": [{"feature": "i", "tensor": "t", "channels": "RGB", "range": [1, 0]}], )"
                               + out + "}", "range"},
        {"short range", R"({"inputs": [{"feature": "i", "tensor": "t", "channels": "RGB", "range": [0]}], )"
                            + out + "}", "range"},
        {"negative size", R"({"inputSize": -3, "inputs": [{"feature": "i", "tensor": "t", "channels": "RGB",
                              "range": [0, 1]}], )" + out + "}", "inputSize"},
        {"fractional scale", R"({"scale": 1.5, "inputs": [{"feature": "i", "tensor": "t", "channels": "RGB",
                                 "range": [0, 1]}], )" + out + "}", "scale"},
        {"negative tile margin", R"({"tileMargin": -1, "inputs": [{"feature": "i", "tensor": "t", "channels": "RGB",
                                     "range": [0, 1]}], )" + out + "}", "tileMargin"},
        {"huge tile margin", R"({"tileMargin": 1000, "inputs": [{"feature": "i", "tensor": "t", "channels": "RGB",
                                 "range": [0, 1]}], )" + out + "}", "tileMargin"},
    };
    // The error string is new for each case, so a message left by one card cannot satisfy the
    // check for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(ModelCard::parse(c.json, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
    }
}

class ModelCardFile : public mltest::ModelFolder {};

TEST_F(ModelCardFile, MissingOrOversizedFilesAreRefused)
{
    QString error;
    EXPECT_FALSE(ModelCard::read(path("absent.json"), &error));
    EXPECT_TRUE(error.contains("missing")) << error.toStdString();

    // A valid card padded past the cap: the cap is what refuses it.
    QByteArray big = read(mltest::testModel("nearest_x2.json"));
    // Trailing spaces are legal JSON, so the text still parses. The padding alone equals the cap,
    // and the card's own bytes push the file past it.
    big.append(QByteArray(ModelCard::kMaxBytes, ' '));
    write("big.json", big);
    EXPECT_FALSE(ModelCard::read(path("big.json"), &error));
    EXPECT_TRUE(error.contains("larger than")) << error.toStdString();
}
