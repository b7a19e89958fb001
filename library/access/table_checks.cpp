// The accessibility checks of tables: the summary and the caption, cells that span, the
// analyses that tell a data table with headers from one without, layout tables, and the
// abbreviations long header texts want.
//
// The header analyses keep their results in the pass's state and never clear them: the
// verdict on missing headers is given once, when the second analysis has run, and what one
// table has shown stays known to the tables after it.
#include <cstring>

#include "access/access_checks.h"
#include "access/access_state.h"
#include "core/strings.h"
#include "messages/report.h"
#include "tree/attr_def.h"
#include "tree/node.h"

namespace vesk {

namespace {

bool isTag(const Node* node, TagId tag) { return isElement(node) && nodeHasTagId(node, tag); }

// A header cell with text of its own.
bool isHeaderWithText(const AccessState& state, const Node* cell) {
    return isTag(cell, TagTh) && hasNonBlankText(state, cell->firstChild);
}

void checkSummary(AccessState& state, Node* table, bool* present) {
    for (const Attribute* attr = table->attributes; attr; attr = attr->next) {
        if (attrIdOf(attr) != AttrSummary) continue;
        *present = true;
        const char* value = attr->value;
        if (hasValue(attr)) {
            if (findCaseless(value, "summary") && findCaseless(value, "table"))
                reportFinding(state, table, TABLE_SUMMARY_INVALID_PLACEHOLDER);
        } else if (value && value[0]) {
            reportFinding(state, table, TABLE_SUMMARY_INVALID_SPACES);
        } else {
            reportFinding(state, table, TABLE_SUMMARY_INVALID_NULL);
        }
    }
}

// Header cells that span rows or columns need the header search explained.
void checkSpans(AccessState& state, Node* table) {
    bool rows = false, columns = false;
    for (Node* tr = table->firstChild; tr; tr = tr->next) {
        if (!isTag(tr, TagTr)) continue;
        for (Node* th = tr->firstChild; th; th = th->next) {
            if (!isTag(th, TagTh)) continue;
            if (Attribute* span = getAttrById(th, AttrRowspan); span && leadingInteger(span->value) >= 2) rows = true;
            if (Attribute* span = getAttrById(th, AttrColspan); span && leadingInteger(span->value) >= 2) columns = true;
        }
    }
    if (rows) {
        reportFinding(state, table, DATA_TABLE_REQUIRE_MARKUP_ROW_HEADERS);
        reportDialogue(state.doc, TEXT_HTML_T_ALGORITHM);
    }
    if (columns) {
        reportFinding(state, table, DATA_TABLE_REQUIRE_MARKUP_COLUMN_HEADERS);
        reportDialogue(state.doc, TEXT_HTML_T_ALGORITHM);
    }
}

bool hasCaptionText(AccessState& state, const Node* table) {
    const Node* caption = table->firstChild;
    return isTag(caption, TagCaption) && isText(caption->firstChild) && !isBlank(nodeText(state, caption->firstChild));
}

// The first row: a row of headers, or headers mixed with data.
void analyseFirstRow(AccessState& state, const Node* row) {
    ++state.tableRowChecks;
    if (!isTag(row->firstChild, TagTh)) return;
    state.headerCellSeen = true;
    int headers = 0;
    bool dataCell = false;
    for (const Node* cell = row->firstChild; cell; cell = cell->next) {
        if (!isTag(cell, TagTh))
            dataCell = true;
        else if (hasNonBlankText(state, cell->firstChild))
            ++headers;
    }
    if (dataCell && headers > 1) state.mixedHeaders = true;
    if (!dataCell && headers >= 1) state.headerRow = true;
}

// The first column: every row, or some rows, beginning with a header.
void analyseFirstColumn(AccessState& state, const Node* firstRow) {
    ++state.tableRowChecks;
    int rows = 0, headed = 0;
    for (const Node* row = firstRow; row; row = row->next) {
        ++rows;
        if (!isTag(row->firstChild, TagTh)) continue;
        state.headerCellSeen = true;
        if (isHeaderWithText(state, row->firstChild)) ++headed;
    }
    if (headed == rows) state.allRowsHeaded = true;
    if (rows > 1 && headed > 1 && headed < rows && state.headerCellSeen) state.partlyRowsHeaded = true;
}

}  // namespace

void checkTable(AccessState& state, Node* table) {
    bool summary = false;
    if (atPriority(state, 3)) {
        checkSummary(state, table, &summary);
        if (!table->firstChild) {
            reportFinding(state, table, DATA_TABLE_MISSING_HEADERS);
            return;
        }
    }
    if (atPriority(state, 1)) checkSpans(state, table);
    if (atPriority(state, 2) && !hasCaptionText(state, table)) reportFinding(state, table, TABLE_MISSING_CAPTION);

    const Node* firstRow = table->firstChild;
    if (isTag(firstRow, TagCaption)) firstRow = firstRow->next;
    if (isTag(firstRow, TagTr)) {
        analyseFirstRow(state, firstRow);
        if (!state.headerRow) analyseFirstColumn(state, firstRow);
    }

    if (atPriority(state, 3) && !summary) reportFinding(state, table, TABLE_MISSING_SUMMARY);
    if (atPriority(state, 2)) {
        int rows = 0;
        for (const Node* child = table->firstChild; child && rows < 2; child = child->next) rows += isTag(child, TagTr);
        if (rows == 1) {
            reportFinding(state, table, LAYOUT_TABLES_LINEARIZE_PROPERLY);
            if (state.headerCellSeen) reportFinding(state, table, LAYOUT_TABLE_INVALID_MARKUP);
        }
    }
    if (atPriority(state, 1) && state.tableRowChecks == 2) {
        if (!state.allRowsHeaded) {
            if (state.partlyRowsHeaded)
                reportFinding(state, table, DATA_TABLE_MISSING_HEADERS_ROW);
            else if (!state.headerRow && !state.mixedHeaders)
                reportFinding(state, table, DATA_TABLE_MISSING_HEADERS);
        }
        if (!state.headerRow && state.mixedHeaders) reportFinding(state, table, DATA_TABLE_MISSING_HEADERS_COLUMN);
    }
}

void checkHeaderAbbreviation(AccessState& state, Node* th) {
    if (!atPriority(state, 3)) return;
    bool handled = false;
    for (const Attribute* attr = th->attributes; attr; attr = attr->next) {
        if (attrIdOf(attr) != AttrAbbr) continue;
        handled = true;
        if (!attr->value || !attr->value[0])
            reportFinding(state, th, TABLE_MAY_REQUIRE_HEADER_ABBR_NULL);
        else if (isBlank(attr->value))
            reportFinding(state, th, TABLE_MAY_REQUIRE_HEADER_ABBR_SPACES);
    }
    if (handled) return;
    const char* text = nodeText(state, th->firstChild);
    if (!isBlank(text) && strlen(text) > 15) reportFinding(state, th, TABLE_MAY_REQUIRE_HEADER_ABBR);
}

}  // namespace vesk
