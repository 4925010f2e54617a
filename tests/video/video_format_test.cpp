/*
 * Checks the coding of pixels into frames and the drawing of frames back onto a screen, without
 * files. A row is a 2-byte count followed by code words of two bytes: colour and repeats for a
 * run, a length and 0 for a literal whose pixels follow, and in deltas a length and 255 for a
 * skip. Single rows are compared with bytes written out by hand and with a slow model of the rule;
 * whole screens are coded, measured and drawn back. Deltas have to be drawn over the screen they
 * were coded against, while key frames may be drawn over anything.
 */
#include "video/video_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "video/screens.h"

namespace korvand::video {
namespace {

using testing::make_screen;
using testing::pixel;
using testing::TestChannel;
using testing::writer_code_fault;
using Bytes = std::vector<std::uint8_t>;

// Rows have no index, so the way to row n is to step over the counts of the rows before it, each
// stored low byte first. The row must be one the frame holds, as the loop ends only on reaching
// it.
Bytes row_codes(const VideoFrame& frame, int row) {
  std::size_t p = 0;
  for (int r = 0;; ++r) {
    const std::size_t length = frame.data[p] | (frame.data[p + 1] << 8);
    if (r == row)
      return Bytes(frame.data.begin() + static_cast<long>(p + 2),
                   frame.data.begin() + static_cast<long>(p + 2 + length));
    p += 2 + length;
  }
}

// The encoder writes through a bare pointer, so the buffer first gets room for the longest
// possible row and is then cut to the number of bytes the encoder returns. An unchanged row gives
// an empty result.
Bytes delta_row(const Screen& current, const Screen& previous, int row) {
  Bytes out(max_row_code(320));
  const auto start = static_cast<std::size_t>(row * 320);
  // Both spans run on to the end of the screen and not just to the end of the row.
  out.resize(encode_delta_line(std::span<const std::uint8_t>(current).subspan(start),
                               std::span<const std::uint8_t>(previous).subspan(start), out.data()));
  return out;
}

// Measures first and encodes into a buffer of exactly that size, so each use also checks that
// measure_line and encode_line agree. The check is an EXPECT because an ASSERT cannot be used in a
// function that returns a value.
Bytes line(const Bytes& pixels, std::size_t count) {
  Bytes out(measure_line(pixels, count));
  EXPECT_EQ(encode_line(pixels, count, out.data()), out.size());
  return out;
}

// The size a key frame of this screen should have, worked out row by row with 2 bytes for each
// count; a one-colour screen gives 200 * (4 + 2) = 1200. The result may exceed max_frame_data,
// which is how the tests tell whether a refusal is right.
std::size_t coded_total(const Screen& screen) {
  std::size_t total = 0;
  for (std::size_t row = 0; row < 200; ++row) {
    // The span goes on into the next rows while only 320 pixels are coded, because the coder looks
    // ahead past the end of the row.
    total += measure_line(std::span<const std::uint8_t>(screen).subspan(row * 320), 320) + 2;
  }
  return total;
}

TEST(LineCode, RowsOfTheFormat) {
  struct Case {
    const char* name;
    Bytes pixels;
    std::size_t count;
    Bytes code;
  };
  Bytes ramp(320);
  std::iota(ramp.begin(), ramp.end(), 0);  // 0 ... 255, 0 ... 63
  // A literal holds at most 255 pixels, so the 320 differing ones split into 255 + 65, giving 324
  // bytes of code.
  Bytes ramp_code{255, 0};
  ramp_code.insert(ramp_code.end(), ramp.begin(), ramp.begin() + 255);
  ramp_code.insert(ramp_code.end(), {65, 0});
  ramp_code.insert(ramp_code.end(), ramp.begin() + 255, ramp.end());
  // A run stops at 254 because 255 in the second byte marks a skip and 0 a literal. A single pixel
  // becomes a run of 1 when it is the last one or two equal pixels follow; otherwise it opens a
  // literal, which goes on until three equal pixels are ahead. In 1, 2, 2, 3 the first pixel is
  // therefore coded alone, while in 1, 2, 3, 3, 4, 5 the pair of 3s stays inside the literal.
  const Case cases[] = {
      {"one colour", Bytes(320, 7), 320, {7, 254, 7, 66}},
      {"a run of 254 exactly", Bytes(254, 3), 254, {3, 254}},
      {"a run of 255 breaks", Bytes(255, 3), 255, {3, 254, 3, 1}},
      {"all neighbours differ", ramp, 320, ramp_code},
      {"single pixel", {9}, 1, {9, 1}},
      {"two different", {1, 2}, 2, {2, 0, 1, 2}},
      {"literal stops before three equal", {1, 2, 3, 3, 3}, 5, {2, 0, 1, 2, 3, 3}},
      {"a pair does not stop a literal", {1, 2, 3, 3, 4, 5}, 6, {6, 0, 1, 2, 3, 3, 4, 5}},
      {"a pair ahead starts no literal", {1, 2, 2, 3}, 4, {1, 1, 2, 2, 3, 1}},
      {"pixel then two equal", {1, 2, 2, 1, 2, 2}, 6, {1, 1, 2, 2, 1, 1, 2, 2}},
      // The look-ahead reads past the coded pixels: the 1 that is coded is followed by two more,
      // so no literal starts at the 5, as in the whole row.
      {"look-ahead past the count", {5, 1, 1, 1}, 2, {5, 1, 1, 1}},
      {"nothing beyond the source", {5, 1}, 2, {2, 0, 5, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(line(c.pixels, c.count), c.code) << c.name;
}

TEST(LineCode, PartOfARowBreaksLiteralsAsTheWholeRowDoes) {
  std::mt19937 rng(7);
  // Four colours make short runs, pairs and literals all frequent, so cuts fall next to each kind.
  std::uniform_int_distribution<int> colour(0, 3);
  for (int trial = 0; trial < 200; ++trial) {
    Bytes pixels(320);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(colour(rng));
    const Bytes whole = line(pixels, 320);
    // Cutting at a code boundary of the whole row's code gives the same two halves.
    std::size_t p = 0, covered = 0;
    // Each code word takes at least 2 bytes, so half the code size is an upper bound for the
    // number of words; the loop also stops at the end of the code.
    std::uniform_int_distribution<std::size_t> cut_word(0, whole.size() / 2);
    for (std::size_t words = cut_word(rng); words > 0 && p < whole.size(); --words) {
      // A second byte of 0 means a literal of n pixels, whose bytes have to be stepped over as
      // well; anything else is a run of n pixels held in the word itself.
      const std::size_t n = whole[p + 1] == 0 ? whole[p] : whole[p + 1];
      p += whole[p + 1] == 0 ? 2 + n : 2;
      covered += n;
    }
    // The front still gets the whole row as its source and only a smaller count. Given just the
    // covered pixels, it could not see a pair beyond the cut and might choose another code than
    // the whole row does.
    Bytes front = line(pixels, covered);
    const Bytes back =
        line(Bytes(pixels.begin() + static_cast<long>(covered), pixels.end()), 320 - covered);
    front.insert(front.end(), back.begin(), back.end());
    EXPECT_EQ(front, whole) << "trial " << trial << " cut at " << covered;
  }
}

// The coder reads eight pixels at a time: against the rule taken one pixel at a time, on rows of
// runs and literals of every length, cut anywhere, near the end of the source or not.
Bytes code_pixel_by_pixel(const Bytes& pixels, std::size_t count) {
  // Past the source this gives -1, which equals no pixel value, so a missing neighbour never
  // completes a pair or a triple.
  const auto at = [&](std::size_t i) { return i < pixels.size() ? pixels[i] : -1; };
  Bytes out;
  std::size_t pos = 0;
  while (pos < count) {
    const std::uint8_t v = pixels[pos++];
    std::size_t run = 1;
    while (pos < count && pixels[pos] == v && run < 254) ++pos, ++run;
    // The test for the last pixel comes before the look-ahead, so a pixel at the end of the count
    // is a run of 1 whatever follows it in the source.
    if (run > 1 || pos == count || at(pos) == at(pos + 1)) {
      out.insert(out.end(), {v, static_cast<std::uint8_t>(run)});
      continue;
    }
    // The literal's length byte is kept as an index, since push_back may move the buffer and would
    // leave a pointer or reference dangling.
    const std::size_t first = out.size();
    out.insert(out.end(), {1, 0, v});
    // Two equal pixels ahead do not end the literal, three do. As a literal is opened only when
    // the next two pixels differ, it holds at least two pixels.
    while (pos < count && out[first] < 255 && !(at(pos) == at(pos + 1) && at(pos) == at(pos + 2))) {
      out.push_back(pixels[pos++]);
      ++out[first];
    }
  }
  return out;
}

TEST(LineCode, AsThePixelByPixelRule) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 20000; ++trial) {
    // Lengths from 0 to 699 include empty rows and are long enough to pass the limits of 254 and
    // 255.
    Bytes pixels(rng() % 700);
    // With repeats at 0 no pixel is copied from its neighbour on purpose; at 3 about three in four
    // are, which gives long runs. A single colour makes the whole row one value.
    const std::uint32_t colours = 1 + rng() % 5, repeats = rng() % 4;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = i > 0 && rng() % 4 < repeats ? pixels[i - 1] : rng() % colours;
    }
    // Half of the rows are coded to their end, where nothing is left to look at; the others stop
    // at a random count, so that the look-ahead finds pixels beyond it.
    const std::size_t count = rng() % 2 ? pixels.size() : rng() % (pixels.size() + 1);
    ASSERT_EQ(line(pixels, count), code_pixel_by_pixel(pixels, count))
        << "trial " << trial << ", " << count << " of " << pixels.size();
  }
}

TEST(KeyFrame, OneColourCodesIn1200Bytes) {
  TestChannel channel;
  const VideoFrame frame = encode_key_frame(make_screen([](int, int) { return 42; }), channel);
  EXPECT_FALSE(channel.code);
  EXPECT_EQ(frame.size(), 1200);
  EXPECT_EQ(frame.x, 0);
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 200);
  EXPECT_EQ(frame.offset, 0);
  // The runs restart in each row: 254 + 66 = 320, never carried over into the next one.
  for (int row = 0; row < 200; ++row) EXPECT_EQ(row_codes(frame, row), (Bytes{42, 254, 42, 66}));
}

TEST(KeyFrame, TooBusyAPictureIsRefused) {
  // One pixel, then two equal ones: 4 bytes every 3 pixels, about 85 000 bytes a screen.
  const Screen busy = make_screen([](int x, int) { return x % 3 == 0 ? 1 : 2; });
  // Makes sure that the picture really is over the limit, so that the refusal below is for its
  // size.
  ASSERT_GT(coded_total(busy), max_frame_data);
  TestChannel channel;
  const VideoFrame frame = encode_key_frame(busy, channel);
  EXPECT_EQ(channel.code, platform::error_code::frame_error);
  EXPECT_TRUE(frame.data.empty());
}

TEST(Rectangle, FieldsAndRefusals) {
  const Screen screen = make_screen([](int x, int y) { return x ^ y; });
  struct Case {
    int x, y, width, height;
    std::optional<int> code;
    bool data;
  };
  // An empty rectangle gives no data and no error. One that leaves the screen or has a negative
  // side gets code 22: 300 + 21 is one column too many, 190 + 11 one row too many. The pixel at
  // 319, 199 is the last that fits, at offset 319 + 320 * 199 = 63999.
  const Case cases[] = {
      {10, 20, 30, 40, std::nullopt, true},
      {319, 199, 1, 1, std::nullopt, true},
      {5, 5, 0, 10, std::nullopt, false},
      {5, 5, 10, 0, std::nullopt, false},
      {300, 0, 21, 1, 22, false},
      {0, 190, 1, 11, 22, false},
      {-1, 0, 1, 1, 22, false},
      {0, 0, -3, 1, 22, false},
  };
  for (const Case& c : cases) {
    TestChannel channel;
    const VideoFrame frame = save_rect(screen, c.x, c.y, c.width, c.height, channel);
    EXPECT_EQ(channel.code, c.code) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_EQ(!frame.data.empty(), c.data) << c.x << "," << c.y;
    // Offset and width are filled in for refused rectangles too; for x = -1 in row 0 the offset
    // wraps to 65535.
    EXPECT_EQ(frame.offset, static_cast<std::uint16_t>(c.x + 320 * c.y));
    EXPECT_EQ(frame.width, c.width);
  }
}

TEST(Rectangle, SavedPiecesComeBackAndOnlyOnce) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> x(0, 319), y(0, 199);
  for (int trial = 0; trial < 100; ++trial) {
    const Screen original = testing::random_screen(rng, trial);
    // The largest width and height are taken from the corner, so each rectangle lies within the
    // screen and has at least one pixel.
    const int x1 = x(rng), y1 = y(rng);
    const int width = std::uniform_int_distribution<int>(1, 320 - x1)(rng);
    const int height = std::uniform_int_distribution<int>(1, 200 - y1)(rng);
    TestChannel channel;
    VideoFrame saved = save_rect(original, x1, y1, width, height, channel);
    if (channel.code) continue;  // a piece of noise too large to hold
    EXPECT_EQ(writer_code_fault(saved, true), "") << trial;
    // A background of 77 shows both faults: pixels restored outside the rectangle and pixels
    // missing inside it.
    Screen screen = make_screen([](int, int) { return 77; });
    restore_rect(screen, saved);
    for (int yy = 0; yy < 200; ++yy) {
      for (int xx = 0; xx < 320; ++xx) {
        const bool inside = xx >= x1 && xx < x1 + width && yy >= y1 && yy < y1 + height;
        // pixel takes a screen that is not const; the original is only read here.
        ASSERT_EQ(pixel(screen, xx, yy), inside ? pixel(const_cast<Screen&>(original), xx, yy) : 77)
            << "trial " << trial << " at " << xx << "," << yy;
      }
    }
    // Restoring uses up the saved data, so a second restore of the same frame has nothing to draw
    // and leaves the screen unchanged.
    EXPECT_TRUE(saved.data.empty());
    const Screen before = screen;
    restore_rect(screen, saved);
    EXPECT_EQ(screen, before);
  }
}

TEST(KeyFrame, RoundTripsOverStructuredAndRandomScreens) {
  std::vector<testing::Picture> pictures = testing::structured_screens();
  std::mt19937 rng(11);
  for (int kind = 0; kind < 120; ++kind) {
    pictures.push_back({"random " + std::to_string(kind), testing::random_screen(rng, kind)});
  }
  for (const auto& picture : pictures) {
    TestChannel channel;
    const VideoFrame frame = encode_key_frame(picture.screen, channel);
    // A refusal is accepted only when the independent measure is over the limit as well; otherwise
    // an encoder that refused everything would pass.
    if (frame.data.empty()) {
      EXPECT_EQ(channel.code, platform::error_code::frame_error) << picture.name;
      EXPECT_GT(coded_total(picture.screen), max_frame_data) << picture.name;
      continue;
    }
    EXPECT_FALSE(channel.code) << picture.name;
    EXPECT_EQ(frame.size(), coded_total(picture.screen)) << picture.name;
    EXPECT_EQ(writer_code_fault(frame, true), "") << picture.name;
    EXPECT_TRUE(frame_is_sound(frame)) << picture.name;
    // Starting from a varied picture shows up any pixel the frame fails to cover. Drawing twice
    // then shows that a key frame gives the same screen over its own result.
    Screen screen = make_screen([](int x, int y) { return x * y; });
    draw_video_frame(screen, frame);
    EXPECT_EQ(screen, picture.screen) << picture.name;
    draw_video_frame(screen, frame);
    EXPECT_EQ(screen, picture.screen) << picture.name << " drawn twice";
  }
}

TEST(DeltaFrame, RowsOfTheFormat) {
  const Screen previous = make_screen([](int x, int y) { return (x + y) % 5; });
  Screen current = previous;
  pixel(current, 300, 0) = 200;  // row 0: only pixel 300 changed
  pixel(current, 10, 1) = 201;   // row 1: one pixel, followed by unchanged ones
  for (int x = 0; x < 320; ++x) pixel(current, x, 2) = 9;  // row 2: all one new colour
  // A skip holds at most 255 pixels, so reaching pixel 300 takes 255 + 45. Unchanged pixels at the
  // end of a row are not coded, which is why nothing follows the last change and an unchanged row
  // has no code at all.
  EXPECT_EQ(delta_row(current, previous, 0), (Bytes{255, 255, 45, 255, 200, 1}));
  EXPECT_EQ(delta_row(current, previous, 1), (Bytes{10, 255, 201, 1}));
  EXPECT_EQ(delta_row(current, previous, 2), (Bytes{9, 254, 9, 66}));
  EXPECT_EQ(delta_row(current, previous, 3), Bytes{});
}

TEST(DeltaFrame, ARunCarriesThroughUnchangedPixels) {
  // Pixels 0 to 3 change from 6 to the colour 5 of the pixels after them: the run of 5 goes on
  // through the unchanged 5s, up to 254 repeats, instead of stopping where the changes end.
  Screen previous = make_screen([](int, int) { return 5; });
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) pixel(previous, x, y) = 6;
  }
  Screen current = make_screen([](int, int) { return 5; });
  pixel(current, 100, 0) = 7;
  // The run covers pixels 0 to 99, of which only four changed, and ends at the 7. In row 1 it
  // reaches its limit of 254, one more pixel follows as a run of 1, and the unchanged rest is left
  // out.
  EXPECT_EQ(delta_row(current, previous, 0), (Bytes{5, 100, 7, 1}));
  EXPECT_EQ(delta_row(current, previous, 1), (Bytes{5, 254, 5, 1}));
}

TEST(DeltaFrame, UnchangedScreenCodesIn400Bytes) {
  const Screen screen = make_screen([](int x, int y) { return x * 3 + y; });
  TestChannel channel;
  const VideoFrame frame = encode_delta_frame(screen, screen, channel);
  EXPECT_FALSE(channel.code);
  EXPECT_EQ(frame.size(), 400);
  // An unchanged row still has its count of 0, so 200 rows take 2 bytes each.
  EXPECT_EQ(frame.data, Bytes(400, 0));
}

TEST(DeltaFrame, DrawnOverThePreviousGivesTheNewScreen) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> x(0, 319), y(0, 199), byte(0, 255), kind(0, 3);
  const auto structured = testing::structured_screens();
  // The structured screens come first as the previous picture, one for each trial, and random ones
  // follow once they are used up.
  for (int trial = 0; trial < 150; ++trial) {
    const Screen previous = trial < static_cast<int>(structured.size())
                                ? structured[static_cast<std::size_t>(trial)].screen
                                : testing::random_screen(rng, trial);
    Screen current = previous;
    switch (kind(rng)) {
      case 0:  // scattered pixels
        for (int n = std::uniform_int_distribution<int>(1, 3000)(rng); n > 0; --n) {
          pixel(current, x(rng), y(rng)) = static_cast<std::uint8_t>(byte(rng));
        }
        break;
      case 1:  // a moved picture
        current = testing::random_screen(rng, trial + 1);
        break;
      case 2:  // a changed block, possibly to the colours underneath
        // Changes every second row and every first, second or third column from a random start.
        // The colour may equal the one underneath, so some of the pixels written are not changes.
        for (int yy = y(rng) / 2; yy < 200; yy += 2) {
          for (int xx = x(rng) / 2; xx < 320; xx += 1 + trial % 3) {
            pixel(current, xx, yy) = static_cast<std::uint8_t>(trial % 4);
          }
        }
        break;
      default:  // the last pixels of rows and of the screen
        // Flipping the lowest bit always changes the pixel, so each row has to be coded right up
        // to its last column.
        for (int yy = 0; yy < 200; ++yy) pixel(current, 319, yy) ^= 1;
        break;
    }
    std::size_t total = 0;
    for (int row = 0; row < 200; ++row) {
      const Bytes codes = delta_row(current, previous, row);
      // delta_row gives the encoder a buffer of this size, so the bound has to hold for the worst
      // row.
      ASSERT_LE(codes.size(), max_row_code(320));
      total += codes.size() + 2;
    }
    TestChannel channel;
    const VideoFrame frame = encode_delta_frame(current, previous, channel);
    // With no frame at all, both ways of coding must be too large: the delta and the key frame
    // that would replace it.
    if (frame.data.empty()) {
      EXPECT_EQ(channel.code, platform::error_code::frame_error);
      EXPECT_GT(total, max_frame_data);
      EXPECT_GT(coded_total(current), max_frame_data);
      continue;
    }
    // The delta is used whenever it fits, even if a key frame would be smaller. The flag given to
    // writer_code_fault follows the same choice: true for key codes, false for a delta.
    const bool delta = total <= max_frame_data;
    EXPECT_EQ(frame.size(), delta ? total : coded_total(current)) << trial;
    EXPECT_EQ(writer_code_fault(frame, !delta), "") << trial;
    Screen screen = previous;
    draw_video_frame(screen, frame);
    EXPECT_EQ(screen, current) << "trial " << trial;
  }
}

TEST(DeltaFrame, TooLargeADeltaBecomesAKeyFrame) {
  // Every neighbour differs (a key frame of 65 200 bytes); every third pixel changed against
  // the previous picture (skip, run, skip, run ...: about 85 000 bytes).
  const Screen current = make_screen([](int x, int y) { return (x + y) % 256; });
  Screen previous = current;
  for (std::size_t i = 0; i < previous.size(); i += 3) previous[i] ^= 0x80;
  TestChannel channel;
  const VideoFrame frame = encode_delta_frame(current, previous, channel);
  EXPECT_FALSE(channel.code);
  // Each row is two literals of 255 and 65 pixels: 2 + 2 + 255 + 2 + 65 = 326 bytes, times 200
  // rows.
  EXPECT_EQ(frame.size(), 65200);
  EXPECT_EQ(writer_code_fault(frame, true), "");
  Screen screen = previous;
  draw_video_frame(screen, frame);
  EXPECT_EQ(screen, current);

  // When the key frame is too large as well, nothing is coded.
  const Screen busy = make_screen([](int x, int) { return x % 3 == 0 ? 1 : 2; });
  Screen other = busy;
  // Neither colour of the busy screen is 9, so each of these pixels counts as changed and the
  // delta is too large as well.
  for (std::size_t i = 0; i < other.size(); i += 3) other[i] = 9;
  TestChannel refused;
  EXPECT_TRUE(encode_delta_frame(busy, other, refused).data.empty());
  EXPECT_EQ(refused.code, platform::error_code::frame_error);
}

TEST(Overlay, ColourZeroIsTransparent) {
  // Literal with zeros inside, a run of 0 and a run of another colour.
  const Screen source = make_screen([](int x, int) {
    if (x < 6) return Bytes{4, 0, 5, 0, 6, 7}[static_cast<std::size_t>(x)];
    return static_cast<std::uint8_t>(x < 100 ? 0 : 3);
  });
  TestChannel channel;
  const VideoFrame frame = encode_key_frame(source, channel);
  Screen drawn = make_screen([](int, int) { return 99; });
  overlay_video_frame(drawn, frame);
  const Screen expected = make_screen([&](int x, int y) {
    const std::uint8_t s = source[static_cast<std::size_t>(y * 320 + x)];
    return s == 0 ? 99 : s;
  });
  EXPECT_EQ(drawn, expected);
  // Plain drawing treats 0 as a colour like any other and has to overwrite the 99s with it.
  Screen plain = make_screen([](int, int) { return 99; });
  draw_video_frame(plain, frame);
  EXPECT_EQ(plain, source);
}

// Frames no writer makes: drawing keeps inside the screen and the data (the sanitizer builds
// catch any stray access), and the soundness check refuses them.
TEST(Drawing, CodesPastTheRectangleOrTheScreenStayInside) {
  // Builds the frame directly, without an encoder, so its offset, size and codes need not agree
  // with one another.
  const auto frame_of = [](std::uint16_t offset, std::int16_t width, std::int16_t height,
                           Bytes data) {
    return VideoFrame{0, 0, width, height, offset, std::move(data)};
  };
  struct Case {
    const char* name;
    VideoFrame frame;
  };
  // The screen has 64000 pixels: offset 63990 leaves 10 of them and 63680 is the start of the last
  // row. The other cases have counts or literals longer than the data, an odd byte in place of a
  // code word, too few rows, and a rectangle from column 310 that is 20 wide.
  const Case cases[] = {
      {"run past the width", frame_of(0, 4, 1, {2, 0, 9, 200})},
      {"literal past the width", frame_of(0, 2, 1, {6, 0, 4, 0, 1, 2, 3, 4})},
      {"run past the screen's end", frame_of(63990, 10, 1, {4, 0, 9, 100})},
      {"rows past the screen's end", frame_of(63680, 320, 3, {2, 0, 9, 254, 2, 0, 9, 254})},
      {"count past the data", frame_of(0, 320, 1, {200, 0, 9, 5})},
      {"literal past the count", frame_of(0, 320, 1, {4, 0, 50, 0, 1, 2})},
      {"half a code word", frame_of(0, 320, 1, {3, 0, 9, 5, 7})},
      {"more rows than data", frame_of(0, 320, 5, {2, 0, 9, 5})},
      {"row wraps past the right edge", frame_of(310, 20, 1, {2, 0, 9, 20})},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(frame_is_sound(c.frame)) << c.name;
    // The picture is not compared here; these calls only have to stay within their memory.
    Screen screen{};
    draw_video_frame(screen, c.frame);
    overlay_video_frame(screen, c.frame);
  }
  // Clipped drawing: the run of 200 fills the 4 pixels of the rectangle only.
  Screen screen{};
  draw_video_frame(screen, cases[0].frame);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 9), 4);
  // At the screen's end only the last 10 pixels are written.
  Screen end{};
  draw_video_frame(end, cases[2].frame);
  EXPECT_EQ(std::count(end.begin(), end.end(), 9), 10);
}

TEST(Records, HeaderAndRecordBytes) {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(63 - i % 64),
                  static_cast<std::uint8_t>(i / 4)};
  }
  const auto header = encode_file_header(palette);
  // The version takes two bytes, low byte first, and zeros fill up to byte 16, where the palette
  // starts. Entry 5 is at 16 + 15 with red 5 and green 63 - 5 = 58.
  EXPECT_EQ(header[0], 2);
  EXPECT_EQ(header[1], 0);
  EXPECT_TRUE(std::all_of(header.begin() + 2, header.begin() + 16, [](auto b) { return b == 0; }));
  EXPECT_EQ(header[16 + 3 * 5], 5);
  EXPECT_EQ(header[16 + 3 * 5 + 1], 58);
  EXPECT_EQ(decode_palette(std::span(header).subspan<16, 768>()), palette);

  // Values with two different bytes show up a swapped byte order, and the negative y shows that
  // its sign survives: -2 is stored as 0xFE, 0xFF. The size field comes from the length of the
  // data, 0x1234 bytes.
  const VideoFrame frame{3, -2, 320, 200, 0xABCD, Bytes(0x1234, 0)};
  const auto record = encode_record_header(frame);
  EXPECT_EQ(Bytes(record.begin(), record.end()),
            (Bytes{3, 0, 0xFE, 0xFF, 0x40, 1, 200, 0, 0xCD, 0xAB, 0, 0, 0x34, 0x12, 0, 0}));
  const RecordHeader decoded = decode_record_header(record);
  EXPECT_EQ(decoded.y, -2);
  EXPECT_EQ(decoded.offset, 0xABCDu);
  EXPECT_EQ(decoded.size, 0x1234u);
}

}  // namespace
}  // namespace korvand::video
