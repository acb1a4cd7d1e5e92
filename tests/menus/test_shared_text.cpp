#include <gtest/gtest.h>

#include <string>

#include "app/SharedText.h"

namespace tessaline {
namespace {

// Texts a pool gave out are one text, and each outlives the pool and the holder it
// was copied from.
TEST(SharedText, APoolsEqualTextsAreOneAndOutliveIt) {
    SharedText kept;
    {
        TextPool pool;
        const SharedText a = pool.Share("PUMP    ");
        const SharedText b = pool.Share(std::string("PUMP    "));
        EXPECT_EQ(&a.str(), &b.str());
        EXPECT_NE(&a.str(), &pool.Share("VALVE").str());
        kept = b;
    }
    EXPECT_EQ(kept, "PUMP    ");
    EXPECT_EQ(kept + ":5", "PUMP    :5");
    EXPECT_EQ("ID " + kept, "ID PUMP    ");
    EXPECT_TRUE(SharedText("").empty());
    EXPECT_EQ(SharedText(), std::string());
}

}  // namespace
}  // namespace tessaline
