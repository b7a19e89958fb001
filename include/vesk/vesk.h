// The public interface of the Vesk library.
#pragma once

#include "vesk/batch.h"
#include "vesk/core.h"
#include "vesk/document.h"
#include "vesk/encodings.h"
#include "vesk/language.h"
#include "vesk/message_codes.h"
#include "vesk/message_record.h"
#include "vesk/messages.h"
#include "vesk/option_ids.h"
#include "vesk/options.h"
#include "vesk/tree.h"
