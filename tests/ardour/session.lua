-- Builds or reads an Ardour session holding Ondara, for the Ardour tests.
--   creer DIR FORMAT MODE [id=value ...]
--                           new session: a stereo "ton" track with Ondara inserted,
--                           a mono "kick" track, the parameters given set through
--                           Ardour's controls; MODE "sidechain" also adds the insert's
--                           side-chain fed by a send from the kick track. Saved, closed.
--   lire DIR                reopens the session and prints Ondara's parameters as
--                           Ardour reads them, one "parametre NAME VALUE" line each.
-- Every line the test reads starts with a keyword; Ardour's own output is ignored.

local action, dossier, format, mode = arg[1], arg[2], arg[3], arg[4]

local function ondara (route)
  for i = 0, 16 do
    local p = route:nth_plugin (i)
    if p:isnil () then break end
    if p:display_name ():find ("Ondara") then return p end
  end
  return nil
end

-- The plug-in's controls by the short name of the parameter: LV2 properties
-- ("property-URI:quantite") and VST3 parameters ("Quantité") alike.
local function controles (p)
  local liste = {}
  local a = p:to_automatable ()
  for param in a:all_automatable_params ():iter () do
    local c = a:automation_control (param, false)
    if not c:isnil () then liste[#liste + 1] = c end
  end
  return liste
end

local NOMS = {
  quantite = "Quantité", forme = "Forme", vitesse = "Vitesse", ternaire = "Ternaire",
  mode = "Déclenchement", seuil = "Seuil du déclencheur", ecoute = "Déclenché par",
  bande = "Une bande seulement", bas = "Bande : début", haut = "Bande : fin",
}

local function controle (p, id)
  for _, c in ipairs (controles (p)) do
    local nom = c:name ()
    if nom == NOMS[id] or nom:sub (-#id - 1) == ":" .. id then return c end
  end
  return nil
end

-- Sets a parameter through Ardour's control, in the parameter's real value.
local function regler (p, id, valeur)
  local c = controle (p, id)
  assert (c, "parametre introuvable : " .. id)
  c:set_value (valeur, PBD.GroupControlDisposition.NoGroup)
end

if action == "creer" then
  local s = create_session (dossier, "essai", 48000)
  assert (s, "session")
  local ton = s:new_audio_track (2, 2, nil, 1, "ton", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
  local kick = s:new_audio_track (1, 2, nil, 1, "kick", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()

  local p
  if format == "LV2" then
    p = ARDOUR.LuaAPI.new_plugin (s, "https://velkora.fr/plugins/ondara", ARDOUR.PluginType.LV2, "")
  else
    p = ARDOUR.LuaAPI.new_plugin (s, "Ondara", ARDOUR.PluginType.VST3, "")
  end
  assert (not p:isnil (), "plugin")
  assert (ton:add_processor_by_index (p, 0, nil, true) == 0, "insertion")

  -- Settings as "id=value" arguments, in the value Ardour's control takes for the
  -- format (the real value for LV2, the normalised one for VST3).
  for i = 5, #arg do
    local id, valeur = arg[i]:match ("^(%w+)=(.+)$")
    regler (p, id, tonumber (valeur))
  end

  if mode == "sidechain" then
    -- As a user does: "add side-chain" on the insert, then a send from the kick track.
    assert (ton:add_sidechain (p), "entree laterale")
    local entree = p:to_plugininsert ():sidechain_input ()
    local envoi = ARDOUR.LuaAPI.new_send (s, kick, kick:amp ())
    assert (not envoi:isnil (), "envoi")
    local sortie = envoi:to_send ():output ()
    sortie:disconnect_all (nil)
    for i = 0, entree:n_ports ():n_audio () - 1 do
      sortie:audio (i % sortie:n_ports ():n_audio ()):connect (entree:audio (i):name ())
    end
    print ("laterale " .. entree:n_ports ():n_audio ())
  end

  -- The mix holds the tone alone: only a send, if any, carries the kick.
  kick:output ():disconnect_all (nil)

  -- An LV2 plug-in receives the host's settings with the blocks it plays, and saves
  -- what it has received: let it play a moment before saving, as a user's session would.
  s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  sleep (0.5)
  s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep (0.3)
  s:save_state ("", false, false, false, false, false)
  close_session ()
  print ("cree")
elseif action == "lire" then
  local s = load_session (dossier, "essai")
  assert (s, "session")
  local p = ondara (s:route_by_name ("ton"))
  assert (p, "plugin")
  -- Let the engine run the plug-in a little, as a user opening the session would.
  s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  sleep (0.5)
  s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep (0.3)
  for id, _ in pairs (NOMS) do
    local c = controle (p, id)
    if c then print ("parametre " .. id .. " " .. c:get_value ()) end
  end
  close_session ()
  print ("lu")
end
