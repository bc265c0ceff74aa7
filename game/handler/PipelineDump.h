#pragma once

namespace game {

// The move pipeline's sections of the runner's dump: "hint", "locked", "running", "queued",
// "chain" and "preview". Each reads the services through the registry when the dump is written,
// so a dump taken before the board exists still comes out (with nulls).
namespace PipelineDump {
void Add();
void Remove();
}  // namespace PipelineDump

}  // namespace game
