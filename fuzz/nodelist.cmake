brevora_fuzz(nodelist nodelist)
