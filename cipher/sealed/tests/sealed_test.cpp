#include <gtest/gtest.h>

#include "cipher/sealed/sealed.h"
#include "testing/random_bytes.h"

TEST(Sealed, RoundTrip) {
  for (size_t size : {0, 1, 65535, 65536, 65537, 3 * 65536 + 5}) {
    const std::string plain = randomBytes(size, 1);
    for (bool armor : {false, true}) {
      std::string file, back;
      ASSERT_EQ(sealBytes(plain, "pass", file, 4, armor), SealStatus::done);
      EXPECT_TRUE(isSealed(file));
      ASSERT_EQ(unsealBytes(file, "pass", back), SealStatus::done) << size << armor;
      EXPECT_EQ(back, plain);
      EXPECT_EQ(unsealBytes(file, "pasS", back), SealStatus::wrongPassphrase);
    }
  }
}
