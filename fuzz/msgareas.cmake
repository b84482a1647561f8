brevora_fuzz(msgareas msgbase)
