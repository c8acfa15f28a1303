/*
 * Reads physics value types from scene JSON and turns layer names into mask bits. Each reader
 * stops at the first problem, describes it in `err` and returns false; the caller's value is
 * written only after everything has parsed, so a rejected field keeps what it held. The
 * object-shaped types (material, limits, motor) share one key check and one number reader, and
 * layer names are looked up in the project.
 */
#include "engine/physics/physics_types.h"

#include "engine/core/log.h"
#include "engine/core/project.h"

namespace engine {

ZV_ENUM_NAMES(RigidbodyType2D, "Dynamic", "Kinematic", "Static");
ZV_ENUM_NAMES(ForceMode2D, "Force", "Impulse");

LayerMask LayerMask::GetMask(const std::vector<std::string>& names) {
  int mask = 0;
  for (const auto& n : names) {
    int l = Project::Get().LayerFromName(n);
    // A skipped name adds no bit, so a list of nothing but unknown names gives 0, a mask that
    // contains no layer, and not the default -1 that contains them all.
    if (l < 0) Log::Warn("LayerMask: no layer named \"", n, "\"");
    else mask |= 1 << l;
  }
  return mask;
}

namespace {
// A missing key is a success that leaves `out` alone, which is how a partial object keeps
// defaults: { "friction": 1 } reads as friction 1, bounciness 0.
bool ReadNumberField(const Json& j, const char* key, float& out, std::string& err) {
  if (!j.contains(key)) return true;
  if (!j[key].is_number()) return err = std::string("\"") + key + "\" must be a number", false;
  out = j[key].get<float>();
  return true;
}
// Refuses keys outside the list, so a misspelt key is reported instead of quietly leaving its
// field at the default.
bool CheckObject(const Json& j, std::initializer_list<const char*> keys, std::string& err) {
  if (!j.is_object()) return err = "expected an object", false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) return err = "unknown key \"" + it.key() + "\"", false;
  }
  return true;
}
}  // namespace

bool FieldCodec<RigidbodyConstraints2D>::Read(const Json& j, RigidbodyConstraints2D& v, LoadContext&, std::string& err) {
  if (j.is_number_integer()) {
    int x = j.get<int>();
    // The three flags are 1, 2 and 4, so each integer from 0 to 7 is a valid combination.
    if (x < 0 || x > kFreezeAll) return err = "constraint flags are 0..7", false;
    v = static_cast<RigidbodyConstraints2D>(x);
    return true;
  }
  if (!j.is_array()) return err = "expected flags (an integer or a list of names)", false;
  int flags = 0;
  for (const auto& e : j) {
    if (!e.is_string()) return err = "expected constraint names", false;
    const std::string s = e.get<std::string>();
    // Names are joined with |, so order and repeats do not matter: "FreezePositionX" with
    // "FreezeRotation" gives 1 | 4 = 5. An empty list, like "None", gives 0.
    if (s == "FreezePositionX") flags |= kFreezePositionX;
    else if (s == "FreezePositionY") flags |= kFreezePositionY;
    else if (s == "FreezePosition") flags |= kFreezePosition;
    else if (s == "FreezeRotation") flags |= kFreezeRotation;
    else if (s == "FreezeAll") flags |= kFreezeAll;
    else if (s == "None") {
    } else return err = "unknown constraint \"" + s + "\"", false;
  }
  v = static_cast<RigidbodyConstraints2D>(flags);
  return true;
}

bool FieldCodec<PhysicsMaterial2D>::Read(const Json& j, PhysicsMaterial2D& v, LoadContext&, std::string& err) {
  if (!CheckObject(j, {"friction", "bounciness"}, err)) return false;
  // Starts from the type's defaults, not from `v`: a key left out resets that number instead of
  // keeping the caller's earlier one.
  PhysicsMaterial2D m;
  if (!ReadNumberField(j, "friction", m.friction, err) || !ReadNumberField(j, "bounciness", m.bounciness, err)) return false;
  v = m;
  return true;
}

bool FieldCodec<LayerMask>::Read(const Json& j, LayerMask& v, LoadContext&, std::string& err) {
  // A bare integer is the mask itself, while an integer in a list is a layer number: 3 means
  // layers 0 and 1, but [3] means layer 3 alone, the value 8.
  if (j.is_number_integer()) {
    v = j.get<int>();
    return true;
  }
  auto one = [&](const Json& e, int& mask) {
    int layer = -1;
    if (e.is_number_integer()) layer = e.get<int>();
    else if (e.is_string()) layer = Project::Get().LayerFromName(e.get<std::string>());
    else return err = "expected layer names or numbers", false;
    // Catches both numbers out of range and names the project does not know, which come back
    // negative; it also keeps the shift below within 32 bits.
    if (layer < 0 || layer > 31) return err = "no layer " + e.dump(), false;
    mask |= 1 << layer;
    return true;
  };
  int mask = 0;
  if (j.is_string()) {
    if (!one(j, mask)) return false;
  } else if (j.is_array()) {
    for (const auto& e : j)
      if (!one(e, mask)) return false;
  } else {
    return err = "expected a mask (integer, layer name or list of layers)", false;
  }
  v = mask;
  return true;
}

bool FieldCodec<JointAngleLimits2D>::Read(const Json& j, JointAngleLimits2D& v, LoadContext&, std::string& err) {
  if (!CheckObject(j, {"min", "max"}, err)) return false;
  JointAngleLimits2D l;
  if (!ReadNumberField(j, "min", l.min, err) || !ReadNumberField(j, "max", l.max, err)) return false;
  v = l;
  return true;
}

bool FieldCodec<JointMotor2D>::Read(const Json& j, JointMotor2D& v, LoadContext&, std::string& err) {
  if (!CheckObject(j, {"motorSpeed", "maxMotorTorque"}, err)) return false;
  JointMotor2D m;
  if (!ReadNumberField(j, "motorSpeed", m.motorSpeed, err) || !ReadNumberField(j, "maxMotorTorque", m.maxMotorTorque, err))
    return false;
  v = m;
  return true;
}

}  // namespace engine
