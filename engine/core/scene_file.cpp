/*
 * Turns parsed scene and template JSON into linked objects that are not in the world yet. Build
 * sets up a Builder, which walks the JSON depth first: BuildObject makes an object, applies its
 * keys and components and calls itself for the children, while BuildTemplate does the same for a
 * template named inside. References to objects wait as fixups in a LoadContext until the tree they
 * point into is complete. The first problem ends the build; what was made so far stays with the
 * caller's BuiltObjects.
 */
#include "engine/core/scene_file.h"

#include <unordered_map>

#include "engine/core/assets.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"

namespace engine {

namespace {

// LoadTemplate hands out pointers into this map. An unordered_map keeps its elements in place when
// it grows, so a template being built stays valid while the templates inside it are added.
std::unordered_map<std::string, Json>& TemplateCache() {
  static std::unordered_map<std::string, Json> cache;
  return cache;
}

struct Builder {
  const std::string& file;
  BuiltObjects& out;
  std::string& error;
  int templateDepth = 0;

  // Returns false so that callers can report and leave in one statement. Inside a template `file`
  // is still the outer file; BuildTemplate puts the template's name in front afterwards.
  bool Fail(const std::string& where, const std::string& what) {
    error = file + ": " + (where.empty() ? "" : where + ": ") + what;
    return false;
  }

  static Object* Descend(Object* from, const std::string& path) {
    if (path.empty() || path == ".") return from;
    Transform* t = from->transform().Find(path);
    return t ? &t->object() : nullptr;
  }

  // Touches only the keys that are present. For a template instance it runs on the finished root,
  // so a key left out keeps the template's value.
  bool ReadTransformKeys(const Json& j, Object& o, const std::string& where) {
    std::string err;
    if (j.contains("name")) {
      if (!j["name"].is_string()) return Fail(where, "\"name\" must be a string");
      o.name = j["name"].get<std::string>();
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return Fail(where, "\"tag\" must be a string");
      o.tag = j["tag"].get<std::string>();
      if (!Project::Get().HasTag(o.tag)) return Fail(where, "unknown tag \"" + o.tag.str() + "\"");
    }
    if (j.contains("layer")) {
      const Json& l = j["layer"];
      if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) o.layer = l.get<int>();
      else if (l.is_string() && Project::Get().LayerFromName(l.get<std::string>()) >= 0)
        o.layer = Project::Get().LayerFromName(l.get<std::string>());
      else return Fail(where, "unknown layer " + l.dump());
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) return Fail(where, "\"active\" must be true or false");
      o.SetActive(j["active"].get<bool>());
    }
    Transform& t = o.transform();
    if (j.contains("position")) {
      Vec3 p;
      if (!ReadVec3(j["position"], p, err)) return Fail(where, "position: " + err);
      t.SetLocalPosition(p);
    }
    if (j.contains("rotation")) {
      Quat q;
      if (!ReadRotation(j["rotation"], q, err)) return Fail(where, "rotation: " + err);
      t.SetLocalRotation(q);
    }
    if (j.contains("scale")) {
      const Json& s = j["scale"];
      if (s.is_number()) t.SetLocalScale({s.get<float>(), s.get<float>(), s.get<float>()});
      else {
        Vec3 v{1, 1, 1};
        if (!ReadVec3(s, v, err)) return Fail(where, "scale: " + err);
        // Two numbers scale the plane only: depth stays 1, whatever ReadVec3 left in z.
        if (s.size() == 2) v.z = 1;
        t.SetLocalScale(v);
      }
    }
    return true;
  }

  // Serves both a component entry, where "type" names the component and is skipped, and a "set"
  // entry of a template instance. An unknown field name fails the build. ctx.where is set before
  // each read, so that a message about the value can name its object and field.
  bool ApplyFields(Component& c, const Json& fields, LoadContext& ctx, const std::string& where) {
    for (auto& [key, value] : fields.items()) {
      if (key == "type") continue;
      if (key == "fields") {
        // Fields whose names the component entry itself uses ("type", "enabled").
        if (!value.is_object()) return Fail(where, c.typeName() + ".fields must map field names to values");
        for (auto& [name, v] : value.items()) {
          const FieldInfo* f = c.type().FindField(name);
          if (!f) return Fail(where, "component " + c.typeName() + " has no field \"" + name + "\"");
          std::string err;
          ctx.where = where + ": " + c.typeName() + "." + name;
          if (!f->read(c, v, ctx, err)) return Fail(where, c.typeName() + "." + name + ": " + err);
        }
        continue;
      }
      if (key == "enabled") {
        if (!value.is_boolean()) return Fail(where, c.typeName() + ".enabled must be true or false");
        c.SetEnabled(value.get<bool>());
        continue;
      }
      const FieldInfo* f = c.type().FindField(key);
      if (!f) return Fail(where, "component " + c.typeName() + " has no field \"" + key + "\"");
      std::string err;
      ctx.where = where + ": " + c.typeName() + "." + key;
      if (!f->read(c, value, ctx, err)) return Fail(where, c.typeName() + "." + key + ": " + err);
    }
    return true;
  }

  // Builds one object (and its subtree) under parent. `ctx` resolves paths of this file.
  Object* BuildObject(const Json& j, Object* parent, LoadContext& ctx, const std::string& parentPath) {
    if (!j.is_object()) {
      Fail(parentPath, "an object must be a JSON object");
      return nullptr;
    }
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    // The path used in messages, such as "Canvas/Slider". An object without a name adds an empty
    // part: "Canvas/".
    std::string where = parentPath.empty() ? name : parentPath + "/" + name;
    static const char* kKeys[] = {"name", "tag", "layer", "active", "keep", "position", "rotation",
                                  "scale", "components", "children", "template", "set"};
    // An unknown key is an error, so a misspelt "postion" stops the load and does not leave the
    // object silently at its default place.
    for (auto& [key, v] : j.items()) {
      bool known = false;
      for (const char* k : kKeys) known = known || key == k;
      if (!known) {
        Fail(where, "unknown key \"" + key + "\"");
        return nullptr;
      }
    }

    Object* o = nullptr;
    if (j.contains("template")) {
      if (!j["template"].is_string()) {
        Fail(where, "\"template\" must be a name");
        return nullptr;
      }
      if (j.contains("components")) {
        Fail(where, "a template instance changes components through \"set\"");
        return nullptr;
      }
      o = BuildTemplate(j["template"].get<std::string>(), parent, where);
      if (!o) return nullptr;
      if (!ReadTransformKeys(j, *o, where)) return nullptr;
      if (j.contains("set")) {
        if (!j["set"].is_object()) {
          Fail(where, "\"set\" must map component types to fields");
          return nullptr;
        }
        for (auto& [key, fields] : j["set"].items()) {
          // Splits at the last colon: "Child/Path:Type" gives the path "Child/Path" and the type
          // "Type". Without a colon the path is empty and the instance's root is meant.
          size_t colon = key.rfind(':');
          std::string path = colon == std::string::npos ? "" : key.substr(0, colon);
          std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
          Object* target = Descend(o, path);
          if (!target) {
            Fail(where, "no child \"" + path + "\" in the template instance");
            return nullptr;
          }
          Component* c = nullptr;
          // The loop does not stop at a match, so of several components of that type the last one
          // is changed.
          for (auto& comp : target->components())
            if (comp->typeName() == type) c = comp.get();
          if (!c) {
            Fail(where, "the template instance has no " + type + " on \"" + (path.empty() ? "." : path) + "\"");
            return nullptr;
          }
          // These fields are read with this file's ctx, so their object paths start from this
          // file's roots and not from the template's.
          if (!fields.is_object() || !ApplyFields(*c, fields, ctx, where)) {
            if (error.empty()) Fail(where, "\"set\" entries must be objects");
            return nullptr;
          }
        }
      }
    } else {
      auto owned = std::make_unique<Object>(name.empty() ? "Object" : name);
      o = owned.get();
      // Added before its children are built, which keeps parents ahead of children in the list;
      // World::Adopt needs that order to work out which objects are active.
      out.all.push_back(std::move(owned));
      if (parent) o->transform().SetParent(&parent->transform(), false);
      if (!ReadTransformKeys(j, *o, where)) return nullptr;
      if (j.contains("components")) {
        if (!j["components"].is_array()) {
          Fail(where, "\"components\" must be a list");
          return nullptr;
        }
        for (const Json& cj : j["components"]) {
          if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            Fail(where, "a component needs a \"type\"");
            return nullptr;
          }
          std::string type = cj["type"].get<std::string>();
          const TypeInfo* info = TypeRegistry::Get().Find(type);
          if (!info) {
            Fail(where, "unknown component type \"" + type + "\"");
            return nullptr;
          }
          Component* c = o->AddComponent(type);
          if (!ApplyFields(*c, cj, ctx, where)) return nullptr;
        }
      }
    }
    if (j.contains("keep")) {
      if (!j["keep"].is_boolean() || parent) {
        Fail(where, "\"keep\" is true or false, on root objects only");
        return nullptr;
      }
      // Only noted here and applied at the end of Build. An instance's flag is noted after the one
      // in its template, so the instance wins.
      keepFlags.push_back({o, j["keep"].get<bool>()});
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) {
        Fail(where, "\"children\" must be a list");
        return nullptr;
      }
      // For a template instance these come on top of the children the template brought.
      for (const Json& cj : j["children"])
        if (!BuildObject(cj, o, ctx, where)) return nullptr;
    }
    return o;
  }

  Object* BuildTemplate(const std::string& name, Object* parent, const std::string& where) {
    // The first template on the way down is built at depth 0, so 17 may nest and the next one
    // fails. Without the limit a template that contains itself would recurse until the stack ran
    // out.
    if (templateDepth > 16) {
      Fail(where, "templates nest too deep (a template that contains itself?)");
      return nullptr;
    }
    const Json* tj = SceneFile::LoadTemplate(name);
    if (!tj) {
      Fail(where, "no template \"" + name + "\"");
      return nullptr;
    }
    ++templateDepth;
    Object* root = nullptr;
    LoadContext tctx;
    tctx.file = "templates/" + name + ".json";
    // Captures `root` by reference: it is null while the tree is being built and set by the time
    // the fixups ask for paths.
    tctx.resolve = [&root](const std::string& path) { return root ? Descend(root, path) : nullptr; };
    const std::string savedFile = file;
    root = BuildObject(*tj, parent, tctx, where);
    --templateDepth;
    if (!root) {
      // Gives, for example, "templates/Boat.json (from scenes/Lake.json: Boat: unknown key ...)".
      // Text that already names this template is left as it is.
      if (error.find(tctx.file) == std::string::npos) error = tctx.file + " (from " + error + ")";
      return nullptr;
    }
    // Must run before returning, since the resolver refers to the local `root`. It also comes
    // before the instance's "set", whose references are fixed up later and so replace the
    // template's.
    if (!RunFixups(tctx, where)) return nullptr;
    return root;
  }

  bool RunFixups(LoadContext& ctx, const std::string& where) {
    for (auto& fix : ctx.fixups) {
      std::string err;
      if (!fix(err)) return Fail(where, err);  // the reason names the object and the field
    }
    ctx.fixups.clear();
    return true;
  }

  std::vector<std::pair<Object*, bool>> keepFlags;
};

}  // namespace

bool SceneFile::Build(const Json& content, const std::string& file, bool isTemplate, BuiltObjects& out,
                      std::string& error) {
  Builder b{file, out, error, 0, {}};
  LoadContext ctx;
  ctx.file = file;
  Object* root = nullptr;  // outlives the fixups that resolve paths from it
  if (isTemplate) {
    ctx.resolve = [&root](const std::string& path) { return root ? Builder::Descend(root, path) : nullptr; };
    root = b.BuildObject(content, nullptr, ctx, "");
    if (!root) return false;
    out.roots.push_back(root);
  } else {
    if (!content.is_object() || !content.contains("objects") || !content["objects"].is_array())
      return b.Fail("", "a scene is { \"objects\": [ ... ] }");
    // A scene path starts with the name of a root: "Canvas/Slider" picks the root "Canvas" and
    // looks for "Slider" below it. Of roots with the same name only the first is tried.
    ctx.resolve = [&out](const std::string& path) -> Object* {
      size_t slash = path.find('/');
      std::string first = path.substr(0, slash);
      for (Object* r : out.roots)
        if (r->name == first)
          return slash == std::string::npos ? r : Builder::Descend(r, path.substr(slash + 1));
      return nullptr;
    };
    for (const Json& oj : content["objects"]) {
      Object* o = b.BuildObject(oj, nullptr, ctx, "");
      if (!o) return false;
      out.roots.push_back(o);
    }
  }
  // Comes after the last root is built, so an object may refer to one that stands later in the
  // file.
  if (!b.RunFixups(ctx, "")) return false;
  for (auto& [o, keep] : b.keepFlags) o->kept_ = keep;
  return true;
}

// Failures are not cached, so a template that was missing is looked for again on the next call.
const Json* SceneFile::LoadTemplate(const std::string& name) {
  auto& cache = TemplateCache();
  auto it = cache.find(name);
  if (it != cache.end()) return &it->second;
  auto path = Assets::TemplatePath(name);
  if (!Assets::Exists(path)) return nullptr;
  auto j = ReadJson(path);
  if (!j) return nullptr;
  return &cache.emplace(name, std::move(*j)).first->second;
}

// Ends the life of every pointer LoadTemplate has returned, so it must not run while a build is
// using one.
void SceneFile::ClearCache() { TemplateCache().clear(); }

std::optional<Json> SceneFile::ReadJson(const std::filesystem::path& path) {
  auto text = Assets::ReadText(path);
  if (!text) return std::nullopt;
  std::string why;
  auto j = ParseJsonText(*text, JsonDepth::kScene, &why);
  if (!j) Log::Error(why, ": ", path.string());
  return j;
}

}  // namespace engine
