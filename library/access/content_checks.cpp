// The accessibility checks of content that is not text: images and image maps, image
// buttons, applets, objects, embedded media, scripts and their mouse handlers, links,
// blinking and scrolling text, and preformatted text drawn as a picture.
#include <cstring>

#include "access/access_checks.h"
#include "access/access_state.h"
#include "core/strings.h"
#include "tree/attr_def.h"
#include "tree/node.h"

namespace vesk {

namespace {

// Judges one element at a time against the shared AccessState and hands what it finds to
// reportFinding, with each finding held behind an atPriority test for level 1, 2 or 3. The checks
// read attributes, first children and near siblings, and write nothing to the tree. The reminders
// come from one table, which remind searches by tag and reads one column at a time. Apart from
// checkMapLinks, whose lookup builds a set of link references in the state on first use, the
// checks carry nothing from one element to the next.
bool isA(const Node* node) { return isElement(node) && nodeHasTagId(node, TagA); }

// The length is compared first so that text + length - n cannot point before the text: a 3-byte
// text is refused for the 5-byte tail "bytes" without reading memory.
bool endsWith(const char* text, size_t length, const char* tail) {
    size_t n = strlen(tail);
    return length >= n && memcmp(text + length - n, tail, n) == 0;
}

// The text of the element's first child, or of that child's first child, when it is a
// text node that is not blank: what an applet or an object shows in its place.
bool showsAlternativeText(const AccessState& state, const Node* element) {
    const Node* first = element->firstChild;
    // Only two places are tried, the first child and the first child of that; text after another
    // child or nested deeper is not found. The pointer stays null when neither place holds a text
    // node.
    const Node* text = isText(first) ? first : first && isText(first->firstChild) ? first->firstChild.get() : nullptr;
    return hasNonBlankText(state, text);
}

// A link whose text is the single letter d: the old way to point at a description.
bool isDescriptionLink(const AccessState& state, const Node* node) {
    if (!isA(node) || !isText(node->firstChild)) return false;
    TextSpan text = textOf(state, node->firstChild);
    return spanEquals(text, "d") || spanEquals(text, "D");
}

// Judges one alt text; answers whether it serves as the image's alternative.
bool judgeAltText(AccessState& state, Node* img, const char* alt) {
    size_t length = strlen(alt);
    // strstr matches anywhere in the text and heeds case: "imagery" contains "image", while
    // "Photo" does not contain "photo".
    bool placeholder = strstr(alt, "image") || strstr(alt, "photo");
    bool object = strstr(alt, "object") != nullptr;
    bool fileSize = endsWith(alt, length, "bytes");
    bool fileName = isImageFile(alt);
    if (!(length >= 150 || placeholder || object || fileSize || fileName)) return true;
    // The order decides which single finding an alt gets: 200 bytes that include "photo" are
    // reported as too long and nothing else. A reported alt still falls through to the final true,
    // so checkImage does not call it missing as well.
    if (length > 150) {
        reportFinding(state, img, IMG_ALT_SUSPICIOUS_TOO_LONG);
    } else if (fileName) {
        reportFinding(state, img, IMG_ALT_SUSPICIOUS_FILENAME);
    } else if (placeholder) {
        reportFinding(state, img, IMG_ALT_SUSPICIOUS_PLACEHOLDER);
    } else if (fileSize) {
        reportFinding(state, img, IMG_ALT_SUSPICIOUS_FILE_SIZE);
    } else {
        // "object", or exactly 150 bytes: no alternative, and nothing said about it.
        return false;
    }
    return true;
}

// The reminders an element gets for what it runs or shows; 0 where it gets none.
struct Reminders {
    TagId tag;
    MessageCode testing;
    MessageCode accessible;
    MessageCode textEquivalents;
    MessageCode flicker;
    MessageCode colourOnly;
};

// A tag has one row here, and a 0 column means no reminder, which works only while no real finding
// has the code 0. A new tag needs just a row, but its check must also be called for that tag.
constexpr Reminders reminderRows[] = {
    {TagScript, PROGRAMMATIC_OBJECTS_REQUIRE_TESTING_SCRIPT, ENSURE_PROGRAMMATIC_OBJECTS_ACCESSIBLE_SCRIPT,
     TEXT_EQUIVALENTS_REQUIRE_UPDATING_SCRIPT, REMOVE_FLICKER_SCRIPT, INFORMATION_NOT_CONVEYED_SCRIPT},
    {TagObject, PROGRAMMATIC_OBJECTS_REQUIRE_TESTING_OBJECT, ENSURE_PROGRAMMATIC_OBJECTS_ACCESSIBLE_OBJECT,
     TEXT_EQUIVALENTS_REQUIRE_UPDATING_OBJECT, REMOVE_FLICKER_OBJECT, INFORMATION_NOT_CONVEYED_OBJECT},
    {TagEmbed, PROGRAMMATIC_OBJECTS_REQUIRE_TESTING_EMBED, ENSURE_PROGRAMMATIC_OBJECTS_ACCESSIBLE_EMBED,
     MessageCode(0), REMOVE_FLICKER_EMBED, MessageCode(0)},
    {TagApplet, PROGRAMMATIC_OBJECTS_REQUIRE_TESTING_APPLET, ENSURE_PROGRAMMATIC_OBJECTS_ACCESSIBLE_APPLET,
     TEXT_EQUIVALENTS_REQUIRE_UPDATING_APPLET, REMOVE_FLICKER_APPLET, INFORMATION_NOT_CONVEYED_APPLET},
    {TagImg, MessageCode(0), MessageCode(0), MessageCode(0), MessageCode(0), INFORMATION_NOT_CONVEYED_IMAGE},
    {TagInput, MessageCode(0), MessageCode(0), MessageCode(0), MessageCode(0), INFORMATION_NOT_CONVEYED_INPUT},
};

// The row belongs to the constant table, so the pointer stays good; a tag without a row gives
// null, which remind takes as nothing to say.
const Reminders* remindersOf(const Node* element) {
    for (const Reminders& row : reminderRows)
        if (nodeHasTagId(element, row.tag)) return &row;
    return nullptr;
}

// The member pointer picks the column, so one lookup serves all the reminder checks. For an embed,
// for instance, the textEquivalents column is 0 and nothing is reported.
void remind(AccessState& state, Node* element, MessageCode Reminders::*which) {
    const Reminders* row = remindersOf(element);
    if (row && row->*which && atPriority(state, 1)) reportFinding(state, element, row->*which);
}

}  // namespace

// The attributes are gathered first and judged together afterwards, because the description
// findings depend on size, longdesc and the following link at once. Only the alt text is judged
// inside the loop.
void checkImage(AccessState& state, Node* img) {
    if (!atPriority(state, 1)) return;
    bool alternative = false, narrow = false, wide = false, shortImage = false;
    bool longDescription = false, serverMap = false;
    for (Attribute* attr = img->attributes; attr; attr = attr->next) {
        switch (attrIdOf(attr)) {
            case AttrAlt:
                if (attr->value && judgeAltText(state, img, attr->value)) alternative = true;
                break;
            case AttrWidth:
                if (hasValue(attr)) {
                    // An absent width leaves both flags false, and so does anything from 30 to
                    // 150; such an image cannot pass for decoration, however low it is.
                    long width = leadingInteger(attr->value);
                    if (width < 30) narrow = true;
                    if (width > 150) wide = true;
                }
                break;
            case AttrHeight:
                if (hasValue(attr) && leadingInteger(attr->value) < 30) shortImage = true;
                break;
            case AttrLongdesc:
                // A longdesc of a single byte is not counted as a description.
                if (hasValue(attr) && strlen(attr->value) > 1) longDescription = true;
                break;
            // Being present is enough for ismap; its value is not read.
            case AttrIsmap: serverMap = true; break;
            default: break;
        }
    }

    // A description link follows the image, directly or after one text node.
    bool descriptionLink = false;
    // last moves on to a link standing directly after the image, even one that is not a
    // description link, so the next test also finds the "D" in image, link, text, "D" link.
    Node* last = img;
    if (isA(img->next)) {
        last = img->next;
        descriptionLink = isDescriptionLink(state, last);
    }
    if (isText(last->next) && isDescriptionLink(state, last->next->next)) descriptionLink = true;

    if (!alternative) reportFinding(state, img, IMG_MISSING_ALT);
    // A small image, too short and either thin or a wide rule, needs no description.
    bool decoration = !longDescription && shortImage && (narrow || wide);
    // A rule 400 wide and 2 high is decoration (short and wide), as is a 20 by 20 dot (short and
    // narrow); a 100 by 10 image is not. Otherwise longdesc and description link are both wanted:
    // with one of them the other is reported, and with neither a single combined finding is made.
    if (!decoration) {
        if (descriptionLink && !longDescription)
            reportFinding(state, img, IMG_MISSING_LONGDESC);
        else if (!descriptionLink)
            reportFinding(state, img, longDescription ? IMG_MISSING_DLINK : IMG_MISSING_LONGDESC_DLINK);
    }
    // This stands outside the decoration test, so a small server-side map gets its two findings
    // too.
    if (serverMap) {
        reportFinding(state, img, IMAGE_MAP_SERVER_SIDE_REQUIRES_CONVERSION);
        reportFinding(state, img, IMG_MAP_SERVER_REQUIRES_TEXT_LINKS);
    }
}

void checkImageButton(AccessState& state, Node* input) {
    if (!atPriority(state, 1)) return;
    Attribute* type = getAttrById(input, AttrType);
    if (!hasValue(type) || !valueIs(type, "image")) return;
    // The alt must pass hasValue here, whereas checkArea and checkAppletAlternative take any value
    // that is not null.
    for (const Attribute* attr = input->attributes; attr; attr = attr->next)
        if (attrIdOf(attr) == AttrAlt && hasValue(attr)) return;
    reportFinding(state, input, IMG_BUTTON_MISSING_ALT);
}

void checkArea(AccessState& state, Node* area) {
    bool alt = false;
    for (const Attribute* attr = area->attributes; attr; attr = attr->next) {
        unsigned id = attrIdOf(attr);
        // The target is a matter of level 2 and the alt of level 1, so the level is tested for
        // each finding and not once at the top.
        if (id == AttrTarget && atPriority(state, 2)) {
            if (valueIs(attr, "_new"))
                reportFinding(state, area, NEW_WINDOWS_REQUIRE_WARNING_NEW);
            else if (valueIs(attr, "_blank"))
                reportFinding(state, area, NEW_WINDOWS_REQUIRE_WARNING_BLANK);
        }
        // An empty alt is a text alternative too: the area says nothing on purpose.
        if (id == AttrAlt && attr->value) alt = true;
    }
    if (!alt && atPriority(state, 1)) reportFinding(state, area, AREA_MISSING_ALT);
}

// Each area whose href no link repeats gives its own finding, placed on the map: three areas with
// two unmatched give two. The references are compared byte for byte, so "a.html" does not match
// "./a.html".
void checkMapLinks(AccessState& state, Node* map) {
    if (!atPriority(state, 3)) return;
    for (Node* area = map->firstChild; area; area = area->next) {
        if (!isElement(area) || !nodeHasTagId(area, TagArea)) continue;
        Attribute* href = getAttrById(area, AttrHref);
        // The first call walks the whole document and keeps pointers to the href values, which
        // must therefore stay unchanged until releaseLinkTargets.
        if (hasValue(href) && !documentLinksTo(state, href->value))
            reportFinding(state, map, IMG_MAP_CLIENT_MISSING_TEXT_LINKS);
    }
}

void checkAppletAlternative(AccessState& state, Node* applet) {
    if (!atPriority(state, 1)) return;
    // An empty alt ends the check here, and the applet's content is then not looked at.
    for (const Attribute* attr = applet->attributes; attr; attr = attr->next)
        if (attrIdOf(attr) == AttrAlt && attr->value) return;
    if (!showsAlternativeText(state, applet)) reportFinding(state, applet, APPLET_MISSING_ALT);
}

void checkObjectAlternative(AccessState& state, Node* object) {
    if (!atPriority(state, 1)) return;
    Node* first = object->firstChild;
    // An alt attribute on the first child settles it whatever its value, as with an img placed
    // inside the object for browsers that cannot show it.
    if (first && isElement(first) && getAttrById(first, AttrAlt)) return;
    if (!first || !showsAlternativeText(state, object)) reportFinding(state, object, OBJECT_MISSING_ALT);
}

void checkColourOnly(AccessState& state, Node* element) { remind(state, element, &Reminders::colourOnly); }
void checkObjectTesting(AccessState& state, Node* element) { remind(state, element, &Reminders::testing); }
void checkObjectAccess(AccessState& state, Node* element) { remind(state, element, &Reminders::accessible); }
void checkTextEquivalents(AccessState& state, Node* element) { remind(state, element, &Reminders::textEquivalents); }

void checkFlicker(AccessState& state, Node* element) {
    // Images leave the table path here, because the img row has 0 for flicker and remind would say
    // nothing.
    if (!nodeHasTagId(element, TagImg)) {
        remind(state, element, &Reminders::flicker);
        return;
    }
    // Of images only animated ones flicker; the reference need not look like a path.
    Attribute* src = getAttrById(element, AttrSrc);
    char extension[20];
    // The image is judged by its name alone, without regard to case, so "a.GIF" is reported like
    // "a.gif"; the file itself is not opened.
    if (atPriority(state, 1) && hasValue(src) && compareCaseless(fileExtension(src->value, extension), ".gif") == 0)
        reportFinding(state, element, REMOVE_FLICKER_ANIMATED_GIF);
}

void checkNoscript(AccessState& state, Node* script) {
    if (!atPriority(state, 1)) return;
    // Only the very next sibling counts: a noscript with even a text node between it and the
    // script is not seen.
    Node* next = script->next;
    if (!(isElement(next) && nodeHasTagId(next, TagNoscript))) reportFinding(state, script, SCRIPT_MISSING_NOSCRIPT);
}

void checkKeyboard(AccessState& state, Node* node) {
    if (!atPriority(state, 2) || !node->attributes) return;
    // Each mouse handler with its keyboard twin; the last two have none.
    int groups[6] = {};
    // A handler and its twin add to the same counter, so onclick with onkeypress gives 2 and
    // onclick alone gives 1. The loop after the table reports a counter of exactly 1.
    for (const Attribute* attr = node->attributes; attr; attr = attr->next) {
        switch (attrIdOf(attr)) {
            case AttrOnmousedown:
            case AttrOnkeydown: ++groups[0]; break;
            case AttrOnmouseup:
            case AttrOnkeyup: ++groups[1]; break;
            case AttrOnclick:
            case AttrOnkeypress: ++groups[2]; break;
            case AttrOnmouseout:
            case AttrOnblur: ++groups[3]; break;
            case AttrOnmouseover: ++groups[4]; break;
            case AttrOnmousemove: ++groups[5]; break;
            default: break;
        }
    }
    // The order must follow the indexes of groups, since the loop below pairs them by position.
    constexpr MessageCode findings[6] = {
        SCRIPT_NOT_KEYBOARD_ACCESSIBLE_ON_MOUSE_DOWN, SCRIPT_NOT_KEYBOARD_ACCESSIBLE_ON_MOUSE_UP,
        SCRIPT_NOT_KEYBOARD_ACCESSIBLE_ON_CLICK,      SCRIPT_NOT_KEYBOARD_ACCESSIBLE_ON_MOUSE_OUT,
        SCRIPT_NOT_KEYBOARD_ACCESSIBLE_ON_MOUSE_OVER, SCRIPT_NOT_KEYBOARD_ACCESSIBLE_ON_MOUSE_MOVE,
    };
    for (int i = 0; i < 6; ++i)
        if (groups[i] == 1) reportFinding(state, node, findings[i]);
}

// The loop judges where the link leads and how it opens; the part after it judges the link's own
// text, at level 2.
void checkLink(AccessState& state, Node* a) {
    bool transcript = false;
    for (const Attribute* attr = a->attributes; attr; attr = attr->next) {
        unsigned id = attrIdOf(attr);
        if (id == AttrHref && atPriority(state, 1) && hasValue(attr)) {
            MediaClass media = mediaClassOf(attr->value);
            if (media.multimedia) reportFinding(state, a, MULTIMEDIA_REQUIRES_TEXT);
            // A zero audio code means the reference is not audio. The multimedia flag is tested
            // separately, so one href can give both findings.
            if (MessageCode audio = media.audio; audio && !transcript) {
                // Words right after the link are taken for its transcript.
                Node* next = a->next;
                // Blank text, an element or nothing after the link all mean no transcript. A node
                // that is neither element nor text gives no finding.
                if (hasNonBlankText(state, next))
                    transcript = true;
                else if (!next || isElement(next) || isText(next))
                    reportFinding(state, a, audio);
            }
        } else if (id == AttrTarget && atPriority(state, 2)) {
            if (valueIs(attr, "_new"))
                reportFinding(state, a, NEW_WINDOWS_REQUIRE_WARNING_NEW);
            else if (valueIs(attr, "_blank"))
                reportFinding(state, a, NEW_WINDOWS_REQUIRE_WARNING_BLANK);
        }
    }
    if (!atPriority(state, 2)) return;
    Node* first = a->firstChild;
    if (!first) {
        reportFinding(state, a, LINK_TEXT_MISSING);
        return;
    }
    // A link that opens with an element, such as an image, has no text judged, and text after the
    // first child is not read either.
    if (!isText(first)) return;
    const char* text = nodeText(state, first);
    if (isBlank(text)) return;
    size_t length = strlen(text);
    if (strcmp(text, "click here") == 0) reportFinding(state, a, LINK_TEXT_NOT_MEANINGFUL_CLICK_HERE);
    // Lengths are in bytes. "here" (4) is reported, "more" is let through, and "click here" (10)
    // has only the finding above. Case counts, so "More" is reported as too short.
    if (length < 6 && strcmp(text, "more") != 0) reportFinding(state, a, LINK_TEXT_NOT_MEANINGFUL);
    if (length > 60) reportFinding(state, a, LINK_TEXT_TOO_LONG);
}

void checkMultimediaSource(AccessState& state, Node* embed) {
    if (!atPriority(state, 1)) return;
    Attribute* src = getAttrById(embed, AttrSrc);
    if (hasValue(src) && isMultimediaFile(src->value)) reportFinding(state, embed, MULTIMEDIA_REQUIRES_TEXT);
}

void checkAsciiArt(AccessState& state, Node* pre) {
    // A picture drawn in characters: a run of five equal bytes (blanks too), or more than
    // six lines.
    TextSpan text = textOf(state, pre->firstChild);
    bool picture = false;
    int lineFeeds = 0;
    // In "+-----+" the five dashes from the second byte on make a run of 5 and so a picture. The
    // inner loop stops at 5, which keeps the scan linear in the length of the text.
    for (size_t i = 1; i < text.length && !picture; ++i) {
        if (text.bytes[i] == '\n' && ++lineFeeds > 6) picture = true;
        size_t run = 1;
        while (run < 5 && i + run < text.length && text.bytes[i + run] == text.bytes[i]) ++run;
        if (run == 5) picture = true;
    }
    if (!picture || !atPriority(state, 2)) return;

    // A skip link: a link just before the picture (past the node between) whose target
    // the anchor right after it names.
    int skipLinks = 0;
    const char* target = nullptr;
    // Two steps back are needed to get past the node between, so a link directly against the pre
    // is not found here.
    if (Node* before = pre->prev ? pre->prev->prev.get() : nullptr) {
        for (const Attribute* attr = before->attributes; attr; attr = attr->next) {
            if (attrIdOf(attr) == AttrHref && hasValue(attr)) {
                ++skipLinks;
                target = attr->value;
            }
        }
    }
    // A count of 1 also guarantees that target is set, which the strstr below depends on.
    if (skipLinks == 1 && isA(pre->next)) {
        // Looking for the name inside the reference gets over the "#": the href "#after" contains
        // the name "after", which raises the count to 2.
        for (const Attribute* attr = pre->next->attributes; attr; attr = attr->next)
            if (attrIdOf(attr) == AttrName && hasValue(attr) && strstr(target, attr->value)) ++skipLinks;
    }
    reportFinding(state, pre, ASCII_REQUIRES_DESCRIPTION);
    // The description is asked for in any case; only this second finding is spared by a link and
    // anchor that match, the count of 2.
    if (atPriority(state, 3) && skipLinks < 2) reportFinding(state, pre, SKIPOVER_ASCII_ART);
}

void checkBlinkMarquee(AccessState& state, Node* element) {
    // Only the first child is examined, so an element that opens with another element is not
    // reported.
    if (atPriority(state, 2) && hasNonBlankText(state, element->firstChild))
        reportFinding(state, element, REMOVE_BLINK_MARQUEE);
}

}  // namespace vesk
