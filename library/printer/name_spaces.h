// The step both tree printers take for every node: the print-progress callback, and the
// namespace the node's names are written in. Inline, with the printer as a template
// argument, since it runs once per node.
#pragma once

#include "printer/printer_state.h"
#include "tree/document_record.h"
#include "tree/node.h"

namespace vesk {

template <void (*printNode)(Document*, unsigned, unsigned, Node*)>
inline void printInNameSpace(Document* doc, unsigned mode, unsigned indent, Node* node) {
    if (doc->printProgressCallback) reportPrintProgress(doc, node);
    PrinterState* p = doc->printer;
    if (!p->opt.foreignCase || !isElement(node)) return printNode(doc, mode, indent, node);
    uint8_t outer = p->space;
    p->space = nameSpaceOf(p, node);
    printNode(doc, mode, indent, node);
    p->space = outer;
}

}  // namespace vesk
