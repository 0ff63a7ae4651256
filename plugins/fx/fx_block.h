#pragma once
// One host block of an effect processor, split into the steps it runs in
// order: parameter intake, the vocoder's note input, block checks, control
// mapping, the frame loop and silence flags. Audio thread only: nothing here
// allocates, locks or throws.

#include <array>

#include "dsp/fx_engine.h"
#include "platform/vst3/abi/processor.h"
#include "plugins/common/process_block.h"
#include "plugins/fx/fx_params.h"

namespace zantrel {

using FxParams = std::array<double, kFxParamSlots>;

// Last point of each queue for an accepted ID, if finite, clamped to 0..1.
void fxTakeParameterChanges(FxKind kind, Steinberg::Vst::IParameterChanges* changes, FxParams& params);

// Every note-on sets Carrier to the note clamped to 36..84; the last one wins.
void fxTakeCarrierNotes(Steinberg::Vst::IEventList* events, FxParams& params);

// Plain engine controls from normalised parameters; stepped rows rounded.
void fxMapControls(FxKind kind, const FxParams& params, FxControls& controls);

using FxBlockOutcome = BlockOutcome;

// Checks the block, maps the controls and runs the engine over every frame.
FxBlockOutcome fxRunBlock(FxEngine& engine, const FxParams& params, Steinberg::Vst::ProcessData& data);

}  // namespace zantrel
