// The bit-field diagram of a ROM's word, as SVG: every field a box across
// its bits, with its class name and bit range, pad bits hatched, and every
// bit's number above it.
//
// A word of up to 24 bits is drawn in one row. A wider one is drawn in lanes
// of 16 bits, the most significant first, one under the other with their bit
// columns lined up (the top lane holds what is left over, on the right). So
// the picture is never wider than 24 bits, and each bit keeps a readable
// width even at 64 bits and in a narrow window, where the picture scales
// down with the page. A field that crosses a lane boundary is a box in each
// lane, each labelled.
//
// Lengths are SVG units, 1.25 CSS pixels at full size. Text is monospaced, so
// a label's width is known here: one that does not fit its box horizontally
// is written upright (narrow fields) or shortened with "…"; the field's full
// name is always in its <title> and in the class table.
#include "seq_report.h"

#include "seq_output_file.h"
#include "seq_program.h"

#include <algorithm>

namespace {

constexpr uint32_t ONE_ROW_BITS = 24;
constexpr uint32_t LANE_BITS = 16;
constexpr double BIT_WIDTH = 36;
constexpr double MARGIN = 10;
constexpr double NUMBER_HEIGHT = 18;  // the row of bit numbers above a lane
constexpr double LANE_GAP = 14;
constexpr double MIN_BOX_HEIGHT = 46;
constexpr double MAX_BOX_HEIGHT = 170;
constexpr double LEGEND_HEIGHT = 28;
// The picture's largest size on the page, against its units: a little larger
// than one pixel each, and smaller where the page is narrower.
constexpr double DISPLAY_SCALE = 1.25;
// Font sizes, as in the page's style (svg.fields .name, .range, .bitno), and
// the advance of a monospaced character.
constexpr double NAME_SIZE = 14;
constexpr double RANGE_SIZE = 12;
constexpr double CHAR_ADVANCE = 0.6;
// Fields at least this many bits wide are labelled horizontally, shortened
// when need be; narrower ones upright when the label does not fit across.
constexpr uint32_t HORIZONTAL_BITS = 3;

std::string number(double value)
{
    // Every coordinate is a multiple of a half unit.
    const long twice = static_cast<long>(value * 2 + (value < 0 ? -0.5 : 0.5));
    return std::to_string(twice / 2) + (twice % 2 != 0 ? ".5" : "");
}

double text_width(size_t characters, double size) { return static_cast<double>(characters) * size * CHAR_ADVANCE; }

/// How a field's label sits in one of its boxes.
struct LABEL {
    std::string m_name;   // possibly shortened
    std::string m_range;
    bool m_upright = false;
    double m_length = 0;  // along the text: the height an upright label needs
};

LABEL make_label(const SEQ_FIELD& field, uint32_t box_bits)
{
    LABEL label;
    label.m_range = bit_range(field.m_position + field.m_width - 1, field.m_position);
    const double box_width = box_bits * BIT_WIDTH - 8;
    const size_t name_length = shown_length(field.m_class_name);
    const double wanted = std::max(text_width(name_length, NAME_SIZE), text_width(label.m_range.size(), RANGE_SIZE));
    if (wanted <= box_width || box_bits >= HORIZONTAL_BITS) {
        const size_t fits = static_cast<size_t>(box_width / (NAME_SIZE * CHAR_ADVANCE));
        label.m_name = shorten(field.m_class_name, fits);
        return label;
    }
    label.m_upright = true;
    const size_t fits = static_cast<size_t>((MAX_BOX_HEIGHT - 12) / (NAME_SIZE * CHAR_ADVANCE));
    label.m_name = shorten(field.m_class_name, fits);
    label.m_length = std::max(text_width(shown_length(label.m_name), NAME_SIZE),
                              text_width(label.m_range.size(), RANGE_SIZE)) + 12;
    return label;
}

/// The lanes of a word of `width` bits and where each bit is drawn.
struct LANES {
    uint32_t m_width;
    uint32_t m_count;    // lanes
    uint32_t m_columns;  // bit columns of a lane
    double m_box_height = MIN_BOX_HEIGHT;

    explicit LANES(uint32_t width)
        : m_width(width), m_count(width <= ONE_ROW_BITS ? 1 : (width + LANE_BITS - 1) / LANE_BITS),
          m_columns(m_count == 1 ? width : LANE_BITS)
    {
    }
    /// The lane of bit `bit`, 0 being the top lane.
    uint32_t lane(uint32_t bit) const { return m_count == 1 ? 0 : m_count - 1 - bit / LANE_BITS; }
    uint32_t lane_high(uint32_t lane) const
    {
        return m_count == 1 ? m_width - 1 : std::min(m_width - 1, (m_count - 1 - lane) * LANE_BITS + LANE_BITS - 1);
    }
    uint32_t lane_low(uint32_t lane) const { return m_count == 1 ? 0 : (m_count - 1 - lane) * LANE_BITS; }
    /// The left edge of bit `bit`'s column.
    double x(uint32_t bit) const
    {
        const uint32_t column = m_count == 1 ? m_width - 1 - bit : LANE_BITS - 1 - bit % LANE_BITS;
        return MARGIN + column * BIT_WIDTH;
    }
    double lane_top(uint32_t lane) const { return MARGIN + lane * (NUMBER_HEIGHT + m_box_height + LANE_GAP); }
    double box_top(uint32_t lane) const { return lane_top(lane) + NUMBER_HEIGHT; }
    double width() const { return 2 * MARGIN + m_columns * BIT_WIDTH; }
    double lanes_bottom() const { return box_top(m_count - 1) + m_box_height; }
};

/// One field's part in one lane.
struct SEGMENT {
    const SEQ_FIELD* m_field;
    size_t m_index;  // the field's position in the template
    uint32_t m_lane;
    uint32_t m_high;
    uint32_t m_low;
    LABEL m_label;
};

std::vector<SEGMENT> segments(const SEQ_FIELD_LAYOUT& layout, const LANES& lanes)
{
    std::vector<SEGMENT> list;
    for (size_t index = 0; index < layout.m_fields.size(); ++index) {
        const SEQ_FIELD& field = layout.m_fields[index];
        const uint32_t high = field.m_position + field.m_width - 1;
        for (uint32_t lane = lanes.lane(high); lane <= lanes.lane(field.m_position); ++lane) {
            const uint32_t segment_high = std::min(high, lanes.lane_high(lane));
            const uint32_t segment_low = std::max(field.m_position, lanes.lane_low(lane));
            list.push_back(SEGMENT{&field, index, lane, segment_high, segment_low,
                                   make_label(field, segment_high - segment_low + 1)});
        }
    }
    return list;
}

std::string field_description(const SEQ_FIELD& field)
{
    const uint32_t high = field.m_position + field.m_width - 1;
    std::string text = field.m_width == 1 ? "bit " + std::to_string(high)
                                          : "bits " + std::to_string(high) + " to " + std::to_string(field.m_position);
    text = std::string(field.m_class_name) + ": " + text;
    if (field.m_pad_width > 0) {
        const uint32_t pad_low = high - field.m_pad_width + 1;
        text += field.m_pad_width == 1 ? ", pad bit " + std::to_string(high)
                                       : ", pad bits " + std::to_string(high) + " to " + std::to_string(pad_low);
        text += " always " + std::to_string(field.m_pad_bit);
    }
    return text;
}

/// One box of a field: its part in one lane.
void write_segment(SEQ_OUTPUT_FILE& file, const SEGMENT& segment, const LANES& lanes, const std::string& hatch)
{
    const SEQ_FIELD& field = *segment.m_field;
    const double left = lanes.x(segment.m_high);
    const double width = (segment.m_high - segment.m_low + 1) * BIT_WIDTH;
    const double top = lanes.box_top(segment.m_lane);
    const double height = lanes.m_box_height;
    const uint32_t field_high = field.m_position + field.m_width - 1;

    file.write_line("<rect class=\"box" + std::string(segment.m_index % 2 == 0 ? "" : " odd") + "\" x=\"" +
                    number(left) + "\" y=\"" + number(top) + "\" width=\"" + number(width) + "\" height=\"" +
                    number(height) + "\"/>");
    if (field.m_pad_width > 0) {
        const uint32_t high = segment.m_high;
        const uint32_t low = std::max(segment.m_low, field_high - field.m_pad_width + 1);
        if (high >= low) {
            file.write_line("<rect class=\"pad\" fill=\"url(#" + hatch + ")\" x=\"" + number(lanes.x(high)) + "\" y=\"" +
                            number(top) + "\" width=\"" + number((high - low + 1) * BIT_WIDTH) + "\" height=\"" +
                            number(height) + "\"/>");
        }
    }
    // Ticks between the bits of the box.
    std::string ticks;
    for (uint32_t bit = segment.m_high; bit > segment.m_low; --bit) {
        const std::string x = number(lanes.x(bit) + BIT_WIDTH);
        ticks += "M" + x + " " + number(top) + "v6M" + x + " " + number(top + height) + "v-6";
    }
    if (!ticks.empty()) {
        file.write_line("<path class=\"tick\" d=\"" + ticks + "\"/>");
    }
    const double centre_x = left + width / 2;
    const double centre_y = top + height / 2;
    const LABEL& label = segment.m_label;
    if (label.m_upright) {
        const std::string at = number(centre_x) + " " + number(centre_y);
        file.write_line("<text class=\"name\" text-anchor=\"middle\" transform=\"translate(" + at +
                        ") rotate(-90)\" y=\"-3\">" + html_text(label.m_name) + "</text>");
        file.write_line("<text class=\"range\" text-anchor=\"middle\" transform=\"translate(" + at +
                        ") rotate(-90)\" y=\"12\">" + label.m_range + "</text>");
    } else {
        file.write_line("<text class=\"name\" text-anchor=\"middle\" x=\"" + number(centre_x) + "\" y=\"" +
                        number(centre_y - 3) + "\">" + html_text(label.m_name) + "</text>");
        file.write_line("<text class=\"range\" text-anchor=\"middle\" x=\"" + number(centre_x) + "\" y=\"" +
                        number(centre_y + 13) + "\">" + label.m_range + "</text>");
    }
}

/// A field: one group, titled, with a box in each lane it crosses.
void write_field(SEQ_OUTPUT_FILE& file, const std::vector<SEGMENT>& parts, size_t index, const LANES& lanes,
                 const std::string& hatch)
{
    bool opened = false;
    for (const SEGMENT& segment : parts) {
        if (segment.m_index != index) {
            continue;
        }
        const SEQ_FIELD& field = *segment.m_field;
        if (!opened) {
            file.write_line("<g class=\"field\" data-class=\"" + html_text(field.m_class_name) + "\" data-high=\"" +
                            std::to_string(field.m_position + field.m_width - 1) + "\" data-low=\"" +
                            std::to_string(field.m_position) + "\">");
            file.write_line("<title>" + html_text(field_description(field)) + "</title>");
            opened = true;
        }
        write_segment(file, segment, lanes, hatch);
    }
    if (opened) {
        file.write_line("</g>");
    }
}

} // namespace

void write_field_diagram(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom)
{
    const SEQ_FIELD_LAYOUT& layout = rom.m_layout;
    if (layout.m_width == 0) {
        file.write_line("<p>The source has no template: its words have no bits.</p>");
        return;
    }
    LANES lanes(layout.m_width);
    const std::vector<SEGMENT> parts = segments(layout, lanes);
    bool any_pad = false;
    for (const SEGMENT& segment : parts) {
        if (segment.m_label.m_upright) {
            lanes.m_box_height = std::max(lanes.m_box_height, std::min(segment.m_label.m_length, MAX_BOX_HEIGHT));
        }
        any_pad = any_pad || segment.m_field->m_pad_width > 0;
    }
    const double height = lanes.lanes_bottom() + (any_pad ? LEGEND_HEIGHT : 0) + MARGIN;
    const std::string width_text = number(lanes.width());
    const std::string height_text = number(height);
    // Whole pixels: a page's width and height attributes take no fractions.
    const std::string shown_width = std::to_string(static_cast<long>(lanes.width() * DISPLAY_SCALE + 0.5));
    const std::string shown_height = std::to_string(static_cast<long>(height * DISPLAY_SCALE + 0.5));
    const std::string hatch = rom.m_id + "-hatch";

    std::string title = rom.m_title + " word, " + std::to_string(layout.m_width) + " bits, most significant first:";
    for (size_t i = 0; i < layout.m_fields.size(); ++i) {
        title += (i == 0 ? " " : "; ") + field_description(layout.m_fields[i]);
    }
    file.write_line("<figure class=\"diagram\">");
    file.write_line("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"fields\" role=\"img\" viewBox=\"0 0 " +
                    width_text + " " + height_text + "\" width=\"" + shown_width + "\" height=\"" + shown_height +
                    "\">");
    file.write_line("<title>" + html_text(title) + ".</title>");
    if (any_pad) {
        file.write_line("<defs><pattern id=\"" + hatch +
                        "\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
                        "<rect width=\"6\" height=\"6\" class=\"hatch-ground\"/><line x1=\"0\" y1=\"0\" x2=\"0\" "
                        "y2=\"6\" class=\"hatch-line\"/></pattern></defs>");
    }
    for (uint32_t lane = 0; lane < lanes.m_count; ++lane) {
        std::string numbers = "<g class=\"bitno\">";
        for (uint32_t bit = lanes.lane_high(lane) + 1; bit-- > lanes.lane_low(lane);) {
            numbers += "<text x=\"" + number(lanes.x(bit) + BIT_WIDTH / 2) + "\" y=\"" +
                       number(lanes.lane_top(lane) + NUMBER_HEIGHT - 5) + "\" text-anchor=\"middle\">" +
                       std::to_string(bit) + "</text>";
        }
        file.write_line(numbers + "</g>");
    }
    for (size_t index = 0; index < layout.m_fields.size(); ++index) {
        write_field(file, parts, index, lanes, hatch);
    }
    if (any_pad) {
        const double top = lanes.lanes_bottom() + 10;
        file.write_line("<g class=\"legend\"><rect class=\"box\" x=\"" + number(MARGIN) + "\" y=\"" + number(top) +
                        "\" width=\"28\" height=\"16\"/><rect fill=\"url(#" + hatch + ")\" x=\"" + number(MARGIN) +
                        "\" y=\"" + number(top) + "\" width=\"28\" height=\"16\"/><text class=\"range\" x=\"" +
                        number(MARGIN + 36) + "\" y=\"" + number(top + 12) +
                        "\">pad bits: the same in every word</text></g>");
    }
    file.write_line("</svg>");
    file.write_line("<figcaption>Bit fields of the " + std::to_string(layout.m_width) +
                    "-bit word: each box is a field, named after its class, with its bits under the name; bit "
                    "numbers run along the top" +
                    (lanes.m_count > 1 ? ", 16 to a row" : std::string()) +
                    (any_pad ? "; hatched bits are pad bits, fixed by the CLASS line" : std::string()) +
                    ".</figcaption>");
    file.write_line("</figure>");
}
